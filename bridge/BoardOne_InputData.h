#pragma once

#include <json/json.h>

#include <string>

// One board as the table enters it: the playing conditions the server sends
// (answer 131) and the contract, declarer, lead and result the table sends
// back (request 141), both under key 85.
//
// Reading sets every field from its key and a missing key gives 0, false or
// the empty text, not the constructor's value: a record without key 13 has
// declarer 0 (North). That is why -1 and 7 are always written explicitly.
class BoardOne_InputData final {
public:
    // iResult_Contract of a board whose result is not entered.
    static constexpr int kNoResult = 7;

    BoardOne_InputData() = default;

    void Data_x_Json_BoardOne_recorder(Json::Value* value, bool save);

    virtual int get_iBoardNum() const { return iBoardNum; }
    virtual void set_iBoardNum(int v) { iBoardNum = v; }
    virtual char get_charBid_contract() const { return charBid_contract; }
    virtual void set_charBid_contract(char v) { charBid_contract = v; }
    virtual char get_charDouble() const { return charDouble; }
    virtual void set_charDouble(char v) { charDouble = v; }
    virtual int get_iDeclarerNum() const { return iDeclarerNum; }
    virtual void set_iDeclarerNum(int v) { iDeclarerNum = v; }
    virtual char get_charOpenLeader() const { return charOpenLeader; }
    virtual void set_charOpenLeader(char v) { charOpenLeader = v; }
    virtual int get_iResult_Contract() const { return iResult_Contract; }
    virtual void set_iResult_Contract(int v) { iResult_Contract = v; }
    virtual std::string get_strBidList() const { return strBidList; }
    virtual void set_strBidList(const std::string& v) { strBidList = v; }
    virtual bool get_bElectronic_BidBox_() const { return bElectronic_BidBox_; }
    virtual void set_bElectronic_BidBox_(bool v) { bElectronic_BidBox_ = v; }
    virtual bool get_bHaveScreen() const { return bHaveScreen; }
    virtual void set_bHaveScreen(bool v) { bHaveScreen = v; }
    virtual bool get_bMiniBridge() const { return bMiniBridge; }
    virtual void set_bMiniBridge(bool v) { bMiniBridge = v; }
    virtual bool get_bWinTrickBridge() const { return bWinTrickBridge; }
    virtual void set_bWinTrickBridge(bool v) { bWinTrickBridge = v; }
    virtual int get_iVul() const { return iVul; }
    virtual void set_iVul(int v) { iVul = v; }
    virtual std::string get_strPlayerN() const { return strPlayerN; }
    virtual void set_strPlayerN(const std::string& v) { strPlayerN = v; }
    virtual std::string get_strPlayerS() const { return strPlayerS; }
    virtual void set_strPlayerS(const std::string& v) { strPlayerS = v; }
    virtual std::string get_strPlayerE() const { return strPlayerE; }
    virtual void set_strPlayerE(const std::string& v) { strPlayerE = v; }
    virtual std::string get_strPlayerW() const { return strPlayerW; }
    virtual void set_strPlayerW(const std::string& v) { strPlayerW = v; }
    virtual int get_iDeclarer_winTrick() const { return iDeclarer_winTrick; }
    virtual void set_iDeclarer_winTrick(int v) { iDeclarer_winTrick = v; }
    virtual std::string get_strHCP_NS_winTrick() const { return strHCP_NS_winTrick; }
    virtual void set_strHCP_NS_winTrick(const std::string& v) { strHCP_NS_winTrick = v; }
    virtual std::string get_strHCP_EW_winTrick() const { return strHCP_EW_winTrick; }
    virtual void set_strHCP_EW_winTrick(const std::string& v) { strHCP_EW_winTrick = v; }

    int iBoardNum = 0;                 // key 3
    char charBid_contract = 0;         // key 11: 32..66, 67 passed out, 0 none
    char charDouble = 0;               // key 12: 68 doubled, 69 redoubled
    int iDeclarerNum = -1;             // key 13: seat, -1 none
    char charOpenLeader = 0;           // key 15: card code, 47 none
    int iResult_Contract = 7;          // key 16: over/under tricks, 7 not entered
    std::string strBidList;            // key 21: the bidding in its text form
    bool bElectronic_BidBox_ = false;  // key 1
    bool bHaveScreen = false;          // key 2
    bool bMiniBridge = false;          // key 7
    bool bWinTrickBridge = false;      // key 8
    int iVul = 0;                      // key 5
    std::string strPlayerN;            // key 31
    std::string strPlayerS;            // key 32
    std::string strPlayerE;            // key 33
    std::string strPlayerW;            // key 34
    int iDeclarer_winTrick = 0;        // key 51
    std::string strHCP_NS_winTrick;    // key 52
    std::string strHCP_EW_winTrick;    // key 53
};
