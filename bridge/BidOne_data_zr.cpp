/*
 * A new call is stamped with the current time when it is constructed.
 */
#include "bridge/BidOne_data_zr.h"

BidOne_data_zr::BidOne_data_zr() : bbtimeTime_bid(BB_CTime::GetTime_current()) {}
