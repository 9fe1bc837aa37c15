// A finished board's hand record for the table, and the deals' storage for
// the hand records' own thread.
#include "bridge/HandRecord_toPad.h"
#include "net/JsonFunc_std.h"
#include "net/Protocol.h"
#include "server/RequestCodes.h"
#include "server/RequestHandler.h"
#include "server/ServerTexts.h"

namespace server {

// Shows a table the hand record of a board it has finished, and gives the hand records' own thread
// its way to the deals. The request may run on a reader beside a batch, so it reads through
// c.storage and must not touch storage_. The deal functions use storage_ itself and therefore take
// the handler's lock on each call. A deal and its analysis are stored separately, so a record can
// go out before the analysis is there.
void RequestHandler::on_hand_record(Context& c) {
    const std::optional<int> number = RequestCodes::read(c.request, key::kBoardNum);
    const Round* round = number ? event_.round_of(c.table, *number) : nullptr;
    if (round == nullptr) {
        refuse(c, "牌号不对.||Invalid board number.||<其它>", "board number out of range");
        return;
    }
    const std::string n = std::to_string(*number);
    // The cards stay at the server until this table is done with the board:
    // a hand record shown earlier would tell the players the other hands.
    const std::optional<StoredResult> result = c.storage->result(c.table, *number);
    // A cancelled board has a stored result too, so its hand record is shown as well, marked by
    // bCancelled below.
    if (!result) {
        refuse(c,
               "牌 " + n + " 打完后才能看牌例.||Board " + n +
                   "'s hand record is shown once the board is finished.||<其它>",
               "board " + n + " not finished");
        return;
    }
    const std::optional<StoredDeal> deal = c.storage->deal(*number);
    if (!deal) {
        refuse(c, "牌 " + n + " 没有牌例.||Board " + n + " has no hand record.||<其它>",
               "board " + n + " has no deal");
        return;
    }
    HandRecord_toPad record;
    record.iBoardNum = *number;
    record.strDeal = deal->deal;
    const BoardInfo* info = event_.board(*number);
    // A board the event has no entry for gets the vulnerability that follows from its number.
    record.iVul = info ? info->vulnerability : EventConfig::cycle_vulnerability(*number);
    record.strTricks = deal->tricks;
    record.iParScore = deal->par_score;
    record.strParContract = deal->par_contract;
    record.strTableResult = ServerTexts::contract_line(*result, round->mode, c.language);
    record.iTableScore = result->ns_score;
    record.bCancelled = result->status == ResultStatus::Cancelled;
    CommMsg_kk& a = c.out->answer = CommMsg_kk(msg::kHandRecord);
    Json::Value value;
    record.Data_x_Json(&value, true);
    JsonFunc_std::AddItem_JsonValue(&a, key::kRecord, std::move(value));
    // A deal not yet analysed is still answered, with the tricks and par its row holds so far;
    // only the log mentions it.
    accept(c, deal->analysed() ? "" : "analysis still running");
}

std::vector<StoredDeal> RequestHandler::stored_deals() {
    std::lock_guard<std::mutex> lock(mutex_);
    return storage_.deals();
}

RequestHandler::DealsStored RequestHandler::store_deals(const std::vector<StoredDeal>& deals,
                                                        DealsReplace when) {
    std::lock_guard<std::mutex> lock(mutex_);
    // One result at any table stops the replacement before anything is written; with Always the
    // results are not looked at.
    if (when == DealsReplace::BeforeAnyResult && !storage_.all_results().empty()) {
        return DealsStored::ResultsIn;
    }
    return storage_.put_deals(deals) ? DealsStored::Stored : DealsStored::Failed;
}

bool RequestHandler::store_analysis(const StoredDeal& deal) {
    std::lock_guard<std::mutex> lock(mutex_);
    return storage_.put_analysis(deal);
}

}  // namespace server
