#include "server/HandRecordPages.h"

#include <map>

#include "bridge/CSeat_const.h"
#include "bridge/Deal_brg.h"
#include "net/JsonFunc_std.h"
#include "server/ConsoleServer.h"
#include "server/DoubleDummy.h"
#include "server/HandRecords.h"
#include "server/HtmlText.h"
#include "server/PbnDeals.h"

namespace server {

namespace {

const char* const kSeatLetters[] = {"N", "E", "S", "W"};
const char* const kSeatNames[] = {"North", "East", "South", "West"};
const char* const kVulnerable[] = {"None", "NS", "EW", "All"};
const char* const kSymbols[] = {"♣", "♦", "♥", "♠", "NT"};

std::string suit_symbol(int suit) {
    if (suit == 4) return "NT";
    const bool red = suit == 1 || suit == 2;
    return std::string("<span class=\"suit") + (red ? " red" : "") + "\">" + kSymbols[suit] +
           "</span>";
}

// "NS 4H;NS 4S" with the suits drawn as their symbols.
std::string par_html(const std::string& contracts) {
    std::string out;
    for (std::size_t i = 0; i < contracts.size(); ++i) {
        const char c = contracts[i];
        const bool after_level = i > 0 && contracts[i - 1] >= '1' && contracts[i - 1] <= '7';
        const std::string letters = "CDHS";
        const std::size_t suit = letters.find(c);
        if (after_level && suit != std::string::npos) {
            out += suit_symbol(static_cast<int>(suit));
        } else if (c == ';') {
            out += ", ";
        } else {
            out += html_text(std::string(1, c));
        }
    }
    return out;
}

std::string score_text(int ns_score) {
    return ns_score >= 0 ? "NS +" + std::to_string(ns_score) : "EW +" + std::to_string(-ns_score);
}

std::string hand_html(const Deal_brg& deal, int seat) {
    std::string out = "<div class=\"hr-seat\">" + std::string(kSeatNames[seat]) + "</div>";
    for (int suit = 3; suit >= 0; --suit) {
        const std::string ranks = deal.suit_text(seat, suit);
        out += "<div>" + suit_symbol(suit) + " " + (ranks.empty() ? "—" : ranks) + "</div>";
    }
    return out;
}

std::string board_html(const EventConfig& event, const StoredDeal& stored) {
    Deal_brg deal;
    if (!Deal_brg::from_pbn(stored.deal, &deal).empty()) return std::string();
    const int dealer = CSeat_const::dealer_of_board(stored.board);
    const BoardInfo* info = event.board(stored.board);
    const int vul = info ? info->vulnerability : EventConfig::cycle_vulnerability(stored.board);
    std::string out = "<div class=\"hr-board\" id=\"hand-" + std::to_string(stored.board) + "\">";
    out += "<div class=\"hr-head\">Board " + std::to_string(stored.board) + " · dealer " +
           kSeatLetters[dealer] + " · vulnerable " + kVulnerable[vul & 3] + "</div>";
    out += "<div class=\"hr-diagram\">";
    const char* const areas[] = {"hr-n", "hr-e", "hr-s", "hr-w"};
    for (int seat = 0; seat < 4; ++seat) {
        out +=
            "<div class=\"" + std::string(areas[seat]) + "\">" + hand_html(deal, seat) + "</div>";
    }
    out += "<div class=\"hr-c\">" + std::to_string(stored.board) + "</div></div>";
    DealAnalysis a;
    if (stored.analysed() && DealAnalysis::tricks_from_text(stored.tricks, &a)) {
        out += "<table class=\"hr-dd\"><tr><th></th>";
        for (int strain : {4, 3, 2, 1, 0}) out += "<th>" + suit_symbol(strain) + "</th>";
        out += "</tr>";
        for (int seat : {0, 2, 1, 3}) {
            out += "<tr><th>" + std::string(kSeatLetters[seat]) + "</th>";
            for (int strain : {4, 3, 2, 1, 0}) {
                out += "<td>" + std::to_string(a.tricks[seat][strain]) + "</td>";
            }
            out += "</tr>";
        }
        out += "</table><p class=\"hr-par\">Par: " + par_html(stored.par_contract) + ", " +
               score_text(stored.par_score) + "</p>";
    } else {
        out += "<p class=\"hr-par\">The double-dummy analysis is still running.</p>";
    }
    return out + "</div>";
}

ConsoleResponse action_answer(const TdActionResult& r) {
    Json::Value v;
    v["done"] = r.done;
    v["text"] = r.text;
    return ConsoleResponse::json(r.done ? 200 : 409, one_line(v));
}

}  // namespace

Json::Value HandRecordPages::hand_json(const StoredDeal& stored) {
    Json::Value out(Json::objectValue);
    Deal_brg deal;
    if (!Deal_brg::from_pbn(stored.deal, &deal).empty()) return out;
    for (int seat = 0; seat < 4; ++seat) {
        Json::Value suits(Json::arrayValue);
        for (int suit = 3; suit >= 0; --suit) suits.append(deal.suit_text(seat, suit));
        out["hands"][kSeatLetters[seat]] = suits;
    }
    DealAnalysis a;
    if (stored.analysed() && DealAnalysis::tricks_from_text(stored.tricks, &a)) {
        for (int seat = 0; seat < 4; ++seat) {
            Json::Value row(Json::arrayValue);
            for (int strain : {4, 3, 2, 1, 0}) row.append(a.tricks[seat][strain]);
            out["tricks"][kSeatLetters[seat]] = row;
        }
        out["par_score"] = stored.par_score;
        out["par_contract"] = stored.par_contract;
    }
    return out;
}

std::string HandRecordPages::print_page(const EventConfig& event,
                                        const std::vector<StoredDeal>& deals) {
    std::string out =
        "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n<title>" +
        html_text(event.name) +
        " · hand records</title>\n<link rel=\"stylesheet\" href=\"/console.css\">\n</head>\n"
        "<body class=\"hand-records\">\n<h1>" +
        html_text(event.name) + " · hand records</h1>\n";
    if (deals.empty()) out += "<p>The event has no deals yet.</p>\n";
    // Four boards to a printed page.
    for (std::size_t i = 0; i < deals.size(); i += 4) {
        out += "<div class=\"hr-page\">\n";
        for (std::size_t k = i; k < deals.size() && k < i + 4; ++k) {
            out += board_html(event, deals[k]) + "\n";
        }
        out += "</div>\n";
    }
    return out + "</body>\n</html>\n";
}

void HandRecordPages::add_routes(ConsoleRoutes& routes, ConsoleContext& console,
                                 HandRecords& records) {
    routes.get("/print/hands", [&console](const ConsoleRequest&) {
        ConsoleResponse res;
        res.content_type = "text/html; charset=utf-8";
        res.body = print_page(console.event, console.view.deals());
        res.set_header("Content-Security-Policy",
                       "default-src 'none'; style-src 'self'; frame-ancestors 'none'; "
                       "base-uri 'none'");
        return res;
    });
    routes.get("/export/deals.pbn", [&console](const ConsoleRequest&) {
        std::map<int, Deal_brg> deals;
        for (const StoredDeal& d : console.view.deals()) {
            Deal_brg deal;
            if (Deal_brg::from_pbn(d.deal, &deal).empty()) deals[d.board] = deal;
        }
        ConsoleResponse res;
        res.content_type = "application/octet-stream";
        res.body = PbnDeals::write(console.event, deals);
        res.set_header("Content-Disposition", "attachment; filename=\"deals.pbn\"");
        return res;
    });
    routes.post("/api/deals/import", [&console, &records](const ConsoleRequest& req) {
        Json::Value body;
        JsonFunc_std::fromString(&body, req.body);
        const Json::Value* pbn = JsonFunc_std::find_member(&body, "pbn");
        const TdActionResult r =
            records.import_pbn(pbn != nullptr && pbn->isString() ? pbn->asString() : "");
        console.log.note("console: deals " + std::string(r.done ? "imported" : "refused") +
                         " from " + req.peer);
        return action_answer(r);
    });
    routes.post("/api/deals/deal", [&console, &records](const ConsoleRequest& req) {
        const TdActionResult r = records.deal_new(nullptr);
        console.log.note("console: boards " + std::string(r.done ? "dealt" : "not dealt") +
                         " from " + req.peer);
        return action_answer(r);
    });
}

}  // namespace server
