// scoring-server --event FILE --db FILE [--listen ADDR] [--port N]
// scoring-server --db FILE --export FILE.csv
#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <iostream>
#include <string>

#include "server/CsvExport.h"
#include "server/EventLoader.h"
#include "server/Listener.h"
#include "server/RequestHandler.h"
#include "server/RequestLog.h"
#include "server/Storage.h"

namespace {

struct Arguments {
    std::string event;
    std::string db;
    std::string listen = "127.0.0.1";
    int port = 9975;
    std::string export_csv;
};

int usage(const std::string& problem) {
    if (!problem.empty()) std::cerr << "scoring-server: " << problem << "\n";
    std::cerr << "usage: scoring-server --event FILE --db FILE [--listen ADDR] [--port N]\n"
                 "       scoring-server --db FILE --export FILE.csv\n";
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
            a->export_csv = value;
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
    if (a->export_csv.empty() && a->event.empty()) {
        *problem = "--event is required to serve";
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

int export_csv(const Arguments& a) {
    if (access(a.db.c_str(), R_OK) != 0) {
        std::cerr << "scoring-server: " << a.db << ": no such database\n";
        return 1;
    }
    std::string error;
    auto storage = server::Storage::open(a.db, &error);
    if (!storage || !server::CsvExport::write_file(*storage, a.export_csv, &error)) {
        std::cerr << "scoring-server: " << error << "\n";
        return 1;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    Arguments a;
    std::string problem;
    if (!parse(argc, argv, &a, &problem)) return usage(problem);
    if (!a.export_csv.empty()) return export_csv(a);

    std::signal(SIGPIPE, SIG_IGN);
    const char* env_password = std::getenv("TT_TD_PASSWORD");
    std::string error;
    auto event = server::EventLoader::load_file(a.event, env_password ? env_password : "", &error);
    if (!event) {
        std::cerr << "scoring-server: " << error << "\n";
        return 1;
    }
    auto storage = server::Storage::open(a.db, &error);
    if (!storage || !storage->bind_event(event->name, &error)) {
        std::cerr << "scoring-server: " << a.db << ": " << error << "\n";
        return 1;
    }
    raise_descriptor_limit();

    server::RequestLog log(&std::cout, &std::cerr);
    server::RequestHandler handler(*event, *storage);
    handler.set_td_call_listener(
        [&log](int table) { log.alert("TD called to table " + std::to_string(table)); });
    log.watch(handler.access_guard());
    server::ListenerOptions options;
    options.address = a.listen;
    options.port = a.port;
    options.stop_on_signals = true;
    server::Listener listener(
        [&handler](const std::vector<server::IncomingRequest>& batch) {
            return handler.handle_batch(batch);
        },
        log, options);
    if (!listener.open(&error)) {
        std::cerr << "scoring-server: " << error << "\n";
        return 1;
    }
    log.note("serving \"" + event->name + "\" on " + a.listen + ":" + std::to_string(a.port));
    listener.run();
    log.note("stopped");
    return 0;
}
