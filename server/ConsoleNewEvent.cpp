#include "server/ConsoleNewEvent.h"

#include <json/json.h>

#include "net/JsonFunc_std.h"
#include "server/ConsoleAssets.h"
#include "server/ConsoleRoutes.h"
#include "server/ConsoleServer.h"
#include "server/EventLoader.h"
#include "server/MovementGenerator.h"
#include "server/NewEvent.h"
#include "server/TableCards.h"

namespace server {

namespace {

constexpr const char* kPageCsp =
    "default-src 'none'; script-src 'self'; style-src 'self'; connect-src 'self'; "
    "img-src 'self'; form-action 'self'; frame-ancestors 'none'; base-uri 'none'";
// The cards carry their print style inline and run no script.
constexpr const char* kCardsCsp =
    "default-src 'none'; style-src 'unsafe-inline'; frame-ancestors 'none'; base-uri 'none'";

ConsoleResponse text_page(std::string body, const char* type, const char* csp) {
    ConsoleResponse res;
    res.content_type = type;
    res.body = std::move(body);
    res.set_header("Content-Security-Policy", csp);
    return res;
}

// The setup of the request's body, generated and checked; the refusal
// names what is wrong.
std::optional<Json::Value> generated(const ConsoleRequest& req, EventSetup* setup,
                                     ConsoleResponse* refusal) {
    Json::Value body;
    std::string error;
    if (!JsonFunc_std::fromString(&body, req.body) ||
        !NewEvent::setup_from_json(body, setup, &error)) {
        *refusal = ConsoleResponse::refusal(400, error.empty() ? "The setup is not JSON." : error);
        return std::nullopt;
    }
    // The preview needs no secrets; stand-ins keep the checks whole.
    EventSetup checked = *setup;
    if (checked.name.empty()) checked.name = "New event";
    if (checked.join_code.empty()) checked.join_code = "PREVIEW";
    if (checked.td_password.size() < NewEvent::kMinTypedPassword)
        checked.td_password = "preview-only";
    auto file = MovementGenerator::event_file(checked, &error);
    if (!file) *refusal = ConsoleResponse::refusal(400, error);
    return file;
}

}  // namespace

void add_new_event_routes(ConsoleRoutes& routes, ConsoleContext& console,
                          const NewEventTarget& target) {
    routes.get("/new-event", [&console](const ConsoleRequest& req) {
        std::string text = ConsoleAssets::new_event_html();
        const std::string slot = "{{csrf}}";
        const std::size_t at = text.find(slot);
        if (at != std::string::npos) {
            text.replace(
                at, slot.size(),
                console.sessions.csrf_of(req.cookie(ConsoleServer::kSessionCookie)).value_or(""));
        }
        return text_page(std::move(text), "text/html; charset=utf-8", kPageCsp);
    });
    routes.get("/new-event.js", [](const ConsoleRequest&) {
        return text_page(ConsoleAssets::new_event_js(), "text/javascript; charset=utf-8", kPageCsp);
    });
    routes.get("/table-cards", [&console](const ConsoleRequest&) {
        return text_page(TableCards::html(console.event), "text/html; charset=utf-8", kCardsCsp);
    });
    routes.post("/api/new-event/preview", [](const ConsoleRequest& req) {
        EventSetup setup;
        ConsoleResponse refusal;
        auto file = generated(req, &setup, &refusal);
        if (!file) return refusal;
        std::string error;
        auto event = EventLoader::load_text(file->toStyledString(), "", &error);
        if (!event) return ConsoleResponse::refusal(400, error);
        Json::Value v = TableCards::grid_json(*event);
        v["done"] = true;
        return ConsoleResponse::json(200, one_line(v));
    });
    routes.post("/api/new-event/save", [&console, &target](const ConsoleRequest& req) {
        if (target.folder.empty() || !target.serve) {
            return ConsoleResponse::refusal(
                409, "This server cannot switch events: start it with --event and --db.");
        }
        EventSetup setup;
        ConsoleResponse refusal;
        if (!generated(req, &setup, &refusal)) return refusal;
        std::string error;
        const std::string path = NewEvent::fresh_event_path(target.folder, setup.name);
        auto written = NewEvent::write(setup, path, &error);
        if (!written) return ConsoleResponse::refusal(409, error);
        // The secrets go to the director's page only, never to the log.
        console.log.note("console: new event \"" + setup.name + "\" written to " + written->path +
                         "; serving it once the page has the answer");
        Json::Value v;
        v["done"] = true;
        v["file"] = written->path;
        v["database"] = written->database;
        v["summary"] = written->summary;
        v["join_code"] = written->join_code;
        v["td_password"] = written->td_password;
        ConsoleResponse res = ConsoleResponse::json(200, one_line(v));
        res.set_header("Cache-Control", "no-store");
        res.after_sent = [&target, w = *written] { target.serve(w); };
        return res;
    });
}

}  // namespace server
