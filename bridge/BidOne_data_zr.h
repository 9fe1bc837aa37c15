#pragma once

#include "util/BB_CTime.h"

// One call of a bidding: its code, the two alert marks and when it was added
// to the list on this terminal (the server keeps its own times).
class BidOne_data_zr final {
public:
    BidOne_data_zr();

    virtual char get_charBidValue() const { return charBidValue; }
    virtual void set_charBidValue(char value) { charBidValue = value; }
    virtual bool get_bAlert_self() const { return bAlert_self; }
    virtual void set_bAlert_self(bool value) { bAlert_self = value; }
    virtual bool get_bAlert_pd() const { return bAlert_pd; }
    virtual void set_bAlert_pd(bool value) { bAlert_pd = value; }
    virtual BB_CTime get_bbtimeTime_bid() const { return bbtimeTime_bid; }
    virtual void set_bbtimeTime_bid(const BB_CTime& value) { bbtimeTime_bid = value; }

    char charBidValue = 0;
    bool bAlert_self = false;
    bool bAlert_pd = false;
    BB_CTime bbtimeTime_bid;
};
