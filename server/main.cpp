// scoring-server --event FILE --db FILE [--listen ADDR] [--port N] [--http ADDR:PORT|off]
//                [--console-host NAME]...   (names the console is reached by, besides its address)
// scoring-server --db FILE --export FILE.csv
// scoring-server --event FILE --db FILE --export FILE.pbn
// scoring-server --event FILE --db FILE --deals FILE.pbn | --deal FILE.pbn
// scoring-server --new-event FILE --name TEXT --movement KIND ... (see NewEvent)
#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>

#include "engine/base/FileUtils.h"
#include "server/ConsoleHost.h"
#include "server/CsvExport.h"
#include "server/EventLoader.h"
#include "server/HandRecords.h"
#include "server/Listener.h"
#include "server/NewEvent.h"
#include "server/PbnExport.h"
#include "server/RequestHandler.h"
#include "server/RequestLog.h"
#include "server/Storage.h"

namespace {

struct Arguments {
    std::string event;
    std::string db;
    std::string listen = "127.0.0.1";
    int port = 9975;
    std::string export_file;
    // Hand records: a PBN file of deals to import, or one to write new
    // deals to.
    std::string import_deals;
    std::string deal_to;
    // The director's console; "off" serves none.
    std::string http = "127.0.0.1:8080";
    bool http_given = false;
    std::vector<std::string> console_hosts;
    // An event the console wrote holds its own TD password: the
    // environment's is for the event the server was started with.
    bool password_from_file = false;
};

bool ends_with(const std::string& text, const std::string& tail) {
    return text.size() >= tail.size() &&
           text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

int usage(const std::string& problem) {
    if (!problem.empty()) std::cerr << "scoring-server: " << problem << "\n";
    std::cerr << "usage: scoring-server --event FILE --db FILE [--listen ADDR] [--port N]\n"
                 "                      [--http ADDR:PORT|off] [--console-host NAME]...\n"
                 "       scoring-server --db FILE --export FILE.csv\n"
                 "       scoring-server --event FILE --db FILE --export FILE.pbn\n"
                 "       scoring-server --event FILE --db FILE --deals FILE.pbn\n"
                 "       scoring-server --event FILE --db FILE --deal FILE.pbn\n"
                 "       scoring-server --new-event FILE --name TEXT --movement KIND ...\n";
    return 2;
}

bool parse(int argc, char** argv, Arguments* a, std::string* problem) {
    for (int i = 1; i < argc; ++i) {
        const std::string option = argv[i];
        if (i + 1 >= argc) {
            *problem = option + " needs a value";
            return false;
        }
        const std::string value = argv[++i];
        if (option == "--event") {
            a->event = value;
        } else if (option == "--db") {
            a->db = value;
        } else if (option == "--listen") {
            a->listen = value;
        } else if (option == "--export") {
            a->export_file = value;
        } else if (option == "--deals") {
            a->import_deals = value;
        } else if (option == "--deal") {
            a->deal_to = value;
        } else if (option == "--http") {
            std::string address;
            int port = 0;
            if (value != "off" && !server::ConsoleServer::parse_address(value, &address, &port)) {
                *problem = "--http needs ADDR:PORT (such as 127.0.0.1:8080) or off";
                return false;
            }
            a->http = value;
            a->http_given = true;
        } else if (option == "--console-host") {
            a->console_hosts.push_back(value);
        } else if (option == "--port") {
            char* end = nullptr;
            const long port = std::strtol(value.c_str(), &end, 10);
            if (end == value.c_str() || *end != '\0' || port < 1 || port > 65535) {
                *problem = "--port needs a number from 1 to 65535";
                return false;
            }
            a->port = static_cast<int>(port);
        } else {
            *problem = "unknown option " + option;
            return false;
        }
    }
    if (a->db.empty()) {
        *problem = "--db is required";
        return false;
    }
    const int commands = !a->export_file.empty() + !a->import_deals.empty() + !a->deal_to.empty();
    if (commands > 1) {
        *problem = "--export, --deals and --deal are separate commands: give one";
        return false;
    }
    if ((!a->import_deals.empty() || !a->deal_to.empty()) && a->event.empty()) {
        *problem = "--event is required for the deals (it names the boards)";
        return false;
    }
    if (a->export_file.empty() && a->event.empty()) {
        *problem = "--event is required to serve";
        return false;
    }
    if (ends_with(a->export_file, ".pbn") && a->event.empty()) {
        *problem = "--event is required for a PBN export (it names the event and its scoring)";
        return false;
    }
    return true;
}

// A thousand terminals at once need more descriptors than the usual soft
// limit of 1024.
void raise_descriptor_limit() {
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < limit.rlim_max) {
        limit.rlim_cur = limit.rlim_max;
        setrlimit(RLIMIT_NOFILE, &limit);
    }
}

std::optional<server::EventConfig> load_event(const std::string& path,
                                              const std::string& password_for_export) {
    const char* env_password = std::getenv("TT_TD_PASSWORD");
    std::string error;
    auto event = server::EventLoader::load_file(
        path, env_password ? env_password : password_for_export, &error);
    if (!event) std::cerr << "scoring-server: " << error << "\n";
    return event;
}

int export_results(const Arguments& a) {
    if (access(a.db.c_str(), R_OK) != 0) {
        std::cerr << "scoring-server: " << a.db << ": no such database\n";
        return 1;
    }
    std::string error;
    auto storage = server::Storage::open(a.db, &error);
    if (!storage) {
        std::cerr << "scoring-server: " << error << "\n";
        return 1;
    }
    bool written = false;
    if (ends_with(a.export_file, ".pbn")) {
        // An export needs no TD password; this stands in for one the file
        // may leave to the environment.
        auto event = load_event(a.event, "not-needed-for-export");
        if (!event) return 1;
        if (storage->event_name() != event->name) {
            std::cerr << "scoring-server: " << a.db << ": the database belongs to the event \""
                      << storage->event_name() << "\"\n";
            return 1;
        }
        written = server::PbnExport::write_file(*event, *storage, a.export_file, &error);
    } else {
        written = server::CsvExport::write_file(*storage, a.export_file, &error);
    }
    if (!written) {
        std::cerr << "scoring-server: " << error << "\n";
        return 1;
    }
    return 0;
}

// The event's database, opened and bound to the event (a database of
// another event is refused), or null with the reason printed.
std::unique_ptr<server::Storage> open_event_storage(const std::string& db,
                                                    const server::EventConfig& event) {
    std::string error;
    auto storage = server::Storage::open(db, &error);
    if (!storage || !storage->bind_event(event.name, &error)) {
        std::cerr << "scoring-server: " << db << ": " << error << "\n";
        return nullptr;
    }
    return storage;
}

// Imports or deals the event's boards, waits for their analysis and exits.
// A server running on the same database meanwhile sees them at once.
int hand_records(const Arguments& a) {
    auto event = load_event(a.event, "not-needed-for-deals");
    if (!event) return 1;
    auto storage = open_event_storage(a.db, *event);
    if (!storage) return 1;
    server::RequestHandler handler(*event, *storage);
    server::HandRecords records(*event, handler);
    records.set_note_listener([](const std::string& line) { std::cout << line << "\n"; });
    server::TdActionResult r;
    if (!a.import_deals.empty()) {
        std::ifstream in(a.import_deals, std::ios::binary);
        if (!in) {
            std::cerr << "scoring-server: " << a.import_deals << ": cannot be read\n";
            return 1;
        }
        std::ostringstream text;
        text << in.rdbuf();
        r = records.import_pbn(text.str());
    } else {
        std::string pbn;
        r = records.deal_new(&pbn);
        if (r.done && !engine::FileUtils::write_file_atomic(a.deal_to, pbn)) {
            std::cerr << "scoring-server: " << a.deal_to << ": cannot be written (the deals are "
                      << "stored; --export FILE.pbn writes them with the results)\n";
            records.wait_idle();
            return 1;
        }
    }
    (r.done ? std::cout : std::cerr) << r.text << "\n";
    if (!r.done) return 1;
    records.wait_idle();
    return 0;
}

// The event the console has set up, served next in place of this one.
struct NextEvent {
    std::string event;
    std::string db;
};

// Serves one event until a signal stops it or the console hands over a new
// one (in `next`, the listener stopped once the director had the answer).
int serve(const Arguments& a, server::RequestLog& log, std::optional<NextEvent>* next) {
    std::string error;
    std::optional<server::EventConfig> event;
    if (a.password_from_file) {
        event = server::EventLoader::load_file(a.event, "", &error);
        if (!event) std::cerr << "scoring-server: " << error << "\n";
    } else {
        event = load_event(a.event, "");
    }
    if (!event) return 1;
    auto storage = open_event_storage(a.db, *event);
    if (!storage) return 1;

    // A disk flush per batch, serial with the batches, would bound them to
    // one per flush: the flush goes on beside the next batch instead.
    if (a.db != ":memory:") {
        std::string why;
        if (!storage->group_commits(&why)) log.note("each batch waits for its disk flush: " + why);
    }
    server::RequestHandler handler(*event, *storage);
    handler.set_td_call_listener(
        [&log](int table) { log.alert("TD called to table " + std::to_string(table)); });
    log.watch(handler.access_guard());
    server::HandRecords hand_records(*event, handler);
    hand_records.set_note_listener([&log](const std::string& line) { log.note(line); });
    hand_records.analyse_pending();
    server::ListenerOptions options;
    options.address = a.listen;
    options.port = a.port;
    options.stop_on_signals = true;
    server::Listener listener(
        [&handler](const std::vector<server::IncomingRequest>& batch) {
            return handler.handle_batch(batch);
        },
        log, options);
    listener.set_group_commit(handler.commit_gate(),
                              [&handler](const std::vector<server::HandledRequest*>& answers) {
                                  handler.await_durable(answers);
                              });
    // Each loop reads through a connection of its own beside the batch's
    // (WAL), so that a read never waits for a batch, at most for the disk
    // flush of a commit it saw (the listener holds it meanwhile). A
    // database in memory has no second connection: reads there take the
    // handler when no batch holds it.
    listener.set_read_handlers([&handler, &log, db = a.db]() -> server::Listener::ReadFn {
        std::shared_ptr<server::Storage> reader;
        if (db != ":memory:") {
            std::string why;
            reader = server::Storage::open_reader(db, &why);
            if (!reader) log.note("reads wait for the batch: " + why);
        }
        return [&handler, reader](const server::IncomingRequest& request,
                                  server::HandledRequest* out) {
            return handler.try_handle_read(request, out, reader.get());
        };
    });
    if (!listener.open(&error)) {
        std::cerr << "scoring-server: " << error << "\n";
        return 1;
    }
    server::ConsoleHost console(*event, handler, log);
    // New events go beside the database, which the server can write to.
    server::NewEventTarget target;
    const std::filesystem::path folder = std::filesystem::path(a.db).parent_path();
    target.folder = folder.empty() ? std::string(".") : folder.string();
    target.serve = [next, &listener](const server::WrittenEvent& w) {
        *next = NextEvent{w.path, w.database};
        listener.stop();
    };
    console.set_new_event_target(target);
    console.set_hand_records(&hand_records);
    if (a.http != "off") {
        server::ConsoleOptions console_options;
        server::ConsoleServer::parse_address(a.http, &console_options.address,
                                             &console_options.port);
        console_options.host_names = a.console_hosts;
        if (console.start(a.db, console_options, &error)) {
            log.note("director's console on http://" + a.http + "/");
        } else if (a.http_given) {
            std::cerr << "scoring-server: " << error << "\n";
            return 1;
        } else {
            // The terminals need their server more than the director needs
            // the default port: say so and serve them.
            log.note("no director's console: " + error + " (choose one with --http ADDR:PORT)");
        }
    }
    log.note("serving \"" + event->name + "\" on " + a.listen + ":" + std::to_string(a.port));
    listener.run();
    console.stop();
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc > 1 && std::string(argv[1]) == "--new-event") {
        return server::NewEvent::run_command(argc, argv, std::cout, std::cerr);
    }
    Arguments a;
    std::string problem;
    if (!parse(argc, argv, &a, &problem)) return usage(problem);
    if (!a.export_file.empty()) return export_results(a);
    if (!a.import_deals.empty() || !a.deal_to.empty()) return hand_records(a);

    std::signal(SIGPIPE, SIG_IGN);
    raise_descriptor_limit();
    server::RequestLog log(&std::cout, &std::cerr);
    // A new event from the console is served by the same process, on the
    // same addresses, with its own database: the old one stays as it was.
    for (;;) {
        std::optional<NextEvent> next;
        const int status = serve(a, log, &next);
        if (status != 0 || !next) {
            if (status == 0) log.note("stopped");
            return status;
        }
        a.event = next->event;
        a.db = next->db;
        a.password_from_file = true;
        log.note("switching to the new event " + a.event + " with the database " + a.db);
    }
}
