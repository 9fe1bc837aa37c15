#include "bridge/Vul_bridge.h"

bool Vul_bridge::IsHaveVul(int seat, int vul) {
    switch (vul) {
        case 3:
            return true;
        case 1:
            return (seat | 2) == 2;
        case 2:
            return (seat | 2) != 2;
        default:
            return false;
    }
}
