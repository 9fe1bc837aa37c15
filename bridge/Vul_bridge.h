#pragma once

// Vulnerability codes as the server sends them with each board: 0 nobody,
// 1 North-South, 2 East-West, 3 both. The terminal never derives them from
// the board number, since events use different cycles.
class Vul_bridge {
public:
    static bool IsHaveVul(int seat, int vul);
};
