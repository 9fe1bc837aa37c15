#include "server/ConsoleRoutes.h"

#include <json/json.h>

#include "net/JsonFunc_std.h"

namespace server {

namespace {

bool same_name(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const auto lower = [](char c) {
            return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c;
        };
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
}

int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

std::string url_decode(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '+') {
            out += ' ';
        } else if (c == '%' && i + 2 < text.size() && hex_digit(text[i + 1]) >= 0 &&
                   hex_digit(text[i + 2]) >= 0) {
            out += static_cast<char>(hex_digit(text[i + 1]) * 16 + hex_digit(text[i + 2]));
            i += 2;
        } else {
            out += c;
        }
    }
    return out;
}

std::string form_field(const std::string& encoded, const std::string& name) {
    std::size_t pos = 0;
    while (pos <= encoded.size()) {
        const std::size_t end = std::min(encoded.find('&', pos), encoded.size());
        const std::size_t eq = encoded.find('=', pos);
        const std::size_t key_end = eq < end ? eq : end;
        if (url_decode(encoded.substr(pos, key_end - pos)) == name) {
            return eq < end ? url_decode(encoded.substr(eq + 1, end - eq - 1)) : std::string();
        }
        pos = end + 1;
    }
    return std::string();
}

std::string ConsoleRequest::header(const std::string& name) const {
    for (const auto& [key, value] : headers) {
        if (same_name(key, name)) return value;
    }
    return std::string();
}

std::string ConsoleRequest::query_value(const std::string& name) const {
    return form_field(query, name);
}

std::string ConsoleRequest::form_value(const std::string& name) const {
    return form_field(body, name);
}

std::string ConsoleRequest::cookie(const std::string& name) const {
    const std::string text = header("Cookie");
    const std::string prefix = name + "=";
    std::size_t pos = 0;
    while (pos < text.size()) {
        while (pos < text.size() && (text[pos] == ' ' || text[pos] == ';')) ++pos;
        const std::size_t end = std::min(text.find(';', pos), text.size());
        if (text.compare(pos, prefix.size(), prefix) == 0) {
            return text.substr(pos + prefix.size(), end - pos - prefix.size());
        }
        pos = end;
    }
    return std::string();
}

void ConsoleResponse::set_header(std::string name, std::string value) {
    for (auto& [key, old] : headers) {
        if (same_name(key, name)) {
            old = std::move(value);
            return;
        }
    }
    headers.emplace_back(std::move(name), std::move(value));
}

std::string one_line(const Json::Value& value) {
    std::string text = JsonFunc_std::to_string(&value);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    return text;
}

ConsoleResponse ConsoleResponse::json(int status, std::string body) {
    ConsoleResponse res;
    res.status = status;
    res.content_type = "application/json; charset=utf-8";
    res.body = std::move(body);
    return res;
}

ConsoleResponse ConsoleResponse::refusal(int status, const std::string& text) {
    Json::Value v;
    v["done"] = false;
    v["text"] = text;
    return json(status, one_line(v));
}

ConsoleResponse ConsoleResponse::redirect(const std::string& location) {
    ConsoleResponse res;
    res.status = 303;
    res.set_header("Location", location);
    return res;
}

void ConsoleRoutes::get(const std::string& path, Handler handler, Access access) {
    routes_[{"GET", path}] = Route{std::move(handler), access};
}

void ConsoleRoutes::post(const std::string& path, Handler handler, Access access) {
    routes_[{"POST", path}] = Route{std::move(handler), access};
}

const ConsoleRoutes::Route* ConsoleRoutes::find(const std::string& method,
                                                const std::string& path) const {
    auto it = routes_.find({method, path});
    return it == routes_.end() ? nullptr : &it->second;
}

bool ConsoleRoutes::has_path(const std::string& path) const {
    for (const auto& [key, route] : routes_) {
        if (key.second == path) return true;
    }
    return false;
}

}  // namespace server
