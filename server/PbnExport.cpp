#include "server/PbnExport.h"

#include <ctime>
#include <map>
#include <optional>
#include <utility>
#include <vector>

#include "bridge/CBid_static.h"
#include "bridge/CCard_brg.h"
#include "bridge/CSeat_const.h"
#include "bridge/Deal_brg.h"
#include "engine/base/FileUtils.h"
#include "server/PbnDeals.h"
#include "util/Utf8.h"

namespace server {

namespace {

constexpr const char* kEnd = "\r\n";
constexpr std::size_t kMaxLine = 255;
constexpr std::size_t kMaxNotes = 32;
constexpr const char* kByteOrderMark = "\xEF\xBB\xBF";
constexpr const char* kSeats = "NESW";
constexpr const char* kStrains[] = {"C", "D", "H", "S", "NT"};
constexpr const char* kRanks = "23456789TJQKA";
constexpr const char* kVulnerable[] = {"None", "NS", "EW", "All"};
// The mandatory tag set, in the order of the export format.
constexpr const char* kMandatory[] = {"Event", "Site",    "Date",     "Board",    "West",
                                      "North", "East",    "South",    "Dealer",   "Vulnerable",
                                      "Deal",  "Scoring", "Declarer", "Contract", "Result"};

void encode(char32_t cp, std::string* out) {
    if (cp < 0x80) {
        *out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        *out += static_cast<char>(0xC0 | (cp >> 6));
        *out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        *out += static_cast<char>(0xE0 | (cp >> 12));
        *out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        *out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        *out += static_cast<char>(0xF0 | (cp >> 18));
        *out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        *out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        *out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// The whole file, written as UTF-8 throughout, in ISO 8859/1 when every
// character has a place there.
std::string in_file_encoding(const std::string& utf8) {
    std::string latin1;
    latin1.reserve(utf8.size());
    for (std::size_t i = 0; i < utf8.size();) {
        std::size_t length = 0;
        const auto cp = util::decode_utf8(utf8, i, &length);
        if (!cp || *cp > 0xFF) return kByteOrderMark + utf8;
        latin1 += static_cast<char>(*cp);
        i += length;
    }
    return latin1;
}

// `[Name "value"]`, the value cut so that the line keeps within the limit;
// a cut never splits an escape or a character.
std::string tag_line(const std::string& name, const std::string& value) {
    const std::string quoted = PbnExport::quoted(value);
    const std::size_t room = kMaxLine - (name.size() + 5);
    std::size_t keep = 0;
    for (std::size_t i = 0; i < quoted.size();) {
        std::size_t length = 1;
        if (quoted[i] == '\\') {
            length = 2;
        } else {
            util::decode_utf8(quoted, i, &length);
        }
        if (i + length > room) break;
        i += length;
        keep = i;
    }
    return "[" + name + " \"" + quoted.substr(0, keep) + "\"]" + kEnd;
}

std::string seat(int s) {
    return s >= 0 && s <= 3 ? std::string(1, kSeats[s]) : std::string();
}

std::string call(char code) {
    if (code == CBid_static::kPass) return "Pass";
    if (code == CBid_static::kDouble) return "X";
    if (code == CBid_static::kRedouble) return "XX";
    if (!CBid_static::IsBid_LevelSuit(code)) return "?";
    return std::to_string(CBid_static::GetLevel_fromBid(code)) +
           kStrains[CBid_static::GetSuitID_fromBid(code)];
}

std::string card(char code) {
    const unsigned k = static_cast<unsigned char>(code - CCard_brg::kFirstCard);
    if (k >= 52) return std::string();
    return std::string(1, "CDHS"[k / 13]) + kRanks[k % 13];
}

std::string date_of(std::int64_t wall_seconds) {
    if (wall_seconds <= 0) return "????.??.??";
    const std::time_t t = static_cast<std::time_t>(wall_seconds);
    std::tm tm{};
    localtime_r(&t, &tm);
    char text[16];
    std::strftime(text, sizeof text, "%Y.%m.%d", &tm);
    return text;
}

// One game's tags before it is written: the writer puts them in the order
// of the export format, so that a store that knows more about a board
// (its deal, its analysis) only sets its tags here.
class GameTags {
public:
    void set(const std::string& name, const std::string& value) { values_[name] = value; }
    // Tags already written out (with their sections), placed as the tag
    // `first` sorts: every tag of the block must sort next to it.
    void set_block(const std::string& first, const std::string& lines) {
        if (!lines.empty()) blocks_[first] = lines;
    }
    const std::string& value(const std::string& name) const {
        static const std::string unknown = "?";
        auto it = values_.find(name);
        return it == values_.end() ? unknown : it->second;
    }

    // The identification section: the mandatory tags, each present ("?"
    // when unknown), then every other tag in alphabetical order.
    std::string identification() const {
        std::string out;
        for (const char* name : kMandatory) out += tag_line(name, value(name));
        std::map<std::string, std::string> supplemental = blocks_;
        for (const auto& [name, v] : values_) {
            if (!is_mandatory(name)) supplemental[name] = tag_line(name, v);
        }
        for (const auto& [name, lines] : supplemental) out += lines;
        return out;
    }

private:
    static bool is_mandatory(const std::string& name) {
        for (const char* m : kMandatory) {
            if (name == m) return true;
        }
        return false;
    }
    std::map<std::string, std::string> values_;
    std::map<std::string, std::string> blocks_;
};

const char* alert_text(const StoredCall& c) {
    if (c.alert_self && c.alert_pd) return "Alert; alerted by partner";
    return c.alert_self ? "Alert" : "Alerted by partner";
}

// The auction section: four calls a line, each alert marked with the note
// of its text; one note per distinct text, numbered as they first occur.
std::string auction(const std::vector<StoredCall>& calls, int dealer) {
    std::string out = tag_line("Auction", seat(dealer));
    std::vector<std::string> notes;
    std::string line;
    for (std::size_t i = 0; i < calls.size(); ++i) {
        if (!line.empty()) line += " ";
        line += call(calls[i].code);
        if (calls[i].alert_self || calls[i].alert_pd) {
            const std::string text = alert_text(calls[i]);
            std::size_t n = 0;
            while (n < notes.size() && notes[n] != text) ++n;
            if (n == notes.size() && notes.size() < kMaxNotes) notes.push_back(text);
            if (n < notes.size()) line += " =" + std::to_string(n + 1) + "=";
        }
        if (i % 4 == 3) {
            out += line + kEnd;
            line.clear();
        }
    }
    if (!line.empty()) out += line + kEnd;
    for (std::size_t n = 0; n < notes.size(); ++n) {
        out += tag_line("Note", std::to_string(n + 1) + ":" + notes[n]);
    }
    return out;
}

bool contract_corrected(const std::vector<StoredCorrection>& corrections, const StoredResult& r) {
    for (const auto& c : corrections) {
        if (c.table == r.table && c.board == r.board &&
            (c.field == "contract" || c.field == "declarer")) {
            return true;
        }
    }
    return false;
}

std::string game(const EventConfig& event, Storage& storage, const StoredResult& r,
                 const std::vector<StoredCorrection>& corrections) {
    const BoardInfo* board = event.board(r.board);
    const Round* round = event.round(r.round);
    const LineUp players = PbnExport::players(event, storage, r.table, r.round);
    const int dealer = CSeat_const::dealer_of_board(r.board);
    const bool passed_out = r.contract == CBid_static::kPass;
    const int vulnerability =
        board ? board->vulnerability : EventConfig::cycle_vulnerability(r.board);

    GameTags tags;
    tags.set("Event", event.name);
    tags.set("Site", "?");
    tags.set("Date", date_of(r.at));
    tags.set("Board", std::to_string(r.board));
    tags.set("West", players.west);
    tags.set("North", players.north);
    tags.set("East", players.east);
    tags.set("South", players.south);
    tags.set("Dealer", seat(dealer));
    tags.set("Vulnerable", kVulnerable[vulnerability & 3]);
    const std::optional<StoredDeal> deal = storage.deal(r.board);
    Deal_brg cards;
    if (deal && Deal_brg::from_pbn(deal->deal, &cards).empty()) {
        tags.set("Deal", cards.to_pbn(dealer));
    }
    // OptimumResultTable, OptimumScore and ParContract sort together.
    if (deal) tags.set_block("OptimumResultTable", PbnDeals::analysis_tags(*deal));
    tags.set("Scoring", event.scoring == Scoring::Imps ? "IMP" : "MP");
    std::string contract = "Pass";
    if (!passed_out) {
        contract = call(r.contract);
        if (r.doubled == CBid_static::kDouble) contract += "X";
        if (r.doubled == CBid_static::kRedouble) contract += "XX";
    }
    tags.set("Declarer", passed_out ? "" : seat(r.declarer));
    tags.set("Contract", contract);
    tags.set(
        "Result",
        passed_out ? "" : std::to_string(CBid_static::GetLevel_fromBid(r.contract) + 6 + r.result));
    if (event.scoring == Scoring::Imps && !event.tables.empty()) {
        tags.set("Room", r.table == event.tables.front().number ? "Open" : "Closed");
    }
    tags.set("Round", std::to_string(r.round));
    tags.set("Score", "NS " + std::to_string(r.ns_score));
    tags.set("Table", std::to_string(r.table));

    std::string out = tags.identification();
    // A TD's correction of the contract or declarer leaves the stored
    // bidding describing another contract: it is not written.
    if (round != nullptr && round->mode == BoardMode::Tray && !contract_corrected(corrections, r)) {
        const auto calls = storage.calls(r.table, r.board);
        if (!calls.empty()) out += auction(calls, dealer);
    }
    const std::string lead = passed_out ? std::string() : card(r.lead);
    if (!lead.empty()) {
        const std::string leader = seat(CSeat_const::lho_of(r.declarer));
        if (tags.value("Deal") != "?") {
            // Only the lead is known: the rest of the first trick is "-"
            // and the play section ends at once.
            out += tag_line("Play", leader);
            out += lead + " - - -" + kEnd;
            out += std::string("*") + kEnd;
        } else {
            // A play section names cards of the deal; with no deal the lead
            // stays a remark.
            out += "{Opening lead " + leader + ": " + lead + "}" + kEnd;
        }
    }
    return out;
}

}  // namespace

std::string PbnExport::quoted(const std::string& value) {
    std::string out;
    out.reserve(value.size());
    for (std::size_t i = 0; i < value.size();) {
        std::size_t length = 0;
        const auto cp = util::decode_utf8(value, i, &length);
        i += length;
        if (!cp) {
            out += '?';
        } else if (*cp < 0x20 || (*cp >= 0x7F && *cp <= 0x9F)) {
            out += ' ';
        } else {
            if (*cp == '"' || *cp == '\\') out += '\\';
            encode(*cp, &out);
        }
    }
    return out;
}

LineUp PbnExport::players(const EventConfig& event, Storage& storage, int table, int round) {
    LineUp out{"?", "?", "?", "?"};
    const Seating* seating = event.seating(round, table);
    if (seating == nullptr) return out;
    const auto pair = [&](const std::string& id, std::string* first, std::string* second) {
        const Team* t = event.team(id);
        if (t != nullptr && t->players.size() == 2) {
            *first = t->players[0];
            *second = t->players[1];
        }
    };
    pair(seating->ns_team, &out.north, &out.south);
    pair(seating->ew_team, &out.east, &out.west);
    // Players keep their seats from round to round while the same teams
    // sit at the table; a line-up set while others sat there is theirs.
    for (int r = round; r >= 1; --r) {
        const Seating* s = event.seating(r, table);
        if (s == nullptr || s->ns_team != seating->ns_team || s->ew_team != seating->ew_team) break;
        if (const auto lineup = storage.lineup(table, r)) {
            for (auto [entered, shown] :
                 {std::pair{&lineup->north, &out.north}, std::pair{&lineup->east, &out.east},
                  std::pair{&lineup->south, &out.south}, std::pair{&lineup->west, &out.west}}) {
                if (!entered->empty()) *shown = *entered;
            }
            break;
        }
    }
    return out;
}

std::string PbnExport::to_pbn(const EventConfig& event, Storage& storage) {
    std::string out = std::string("% PBN 2.1") + kEnd + "% EXPORT" + kEnd;
    const auto corrections = storage.corrections();
    for (const auto& r : storage.all_results()) {
        if (r.status != ResultStatus::Played) continue;
        out += kEnd;
        out += game(event, storage, r, corrections);
    }
    return in_file_encoding(out);
}

bool PbnExport::write_file(const EventConfig& event, Storage& storage, const std::string& path,
                           std::string* error) {
    if (engine::FileUtils::write_file_atomic(path, to_pbn(event, storage))) return true;
    if (error != nullptr) *error = path + ": cannot be written";
    return false;
}

}  // namespace server
