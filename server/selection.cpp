// Form decoding and the news request's selection; see selection.h.
#include "server/selection.h"

#include <algorithm>
#include <cstdlib>
#include <set>

namespace {

// Value of one hex digit in either case, or -1 for anything else.
int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Decodes in[from, to) into *out. A '%' needs two hex digits before `to`, so "%4" at the end of a
// piece or "%zz" fails. Decoded bytes may be any value, including '&' or '=', which no longer
// split anything.
bool Decode(const std::string& in, size_t from, size_t to, std::string* out) {
    out->clear();
    out->reserve(to - from);
    for (size_t i = from; i < to; ++i) {
        const char c = in[i];
        if (c == '%') {
            if (i + 2 >= to) return false;
            const int hi = HexValue(in[i + 1]), lo = HexValue(in[i + 2]);
            if (hi < 0 || lo < 0) return false;
            *out += static_cast<char>(hi * 16 + lo);
            i += 2;
        } else if (c == '+') {
            *out += ' ';
        } else {
            *out += c;
        }
    }
    return true;
}

// A decimal number of at most 9 digits; false for anything else.
bool Number(const std::string& s, int* value) {
    // Nine digits at most keep atoi within int range (999999999). Signs and blanks are refused, so
    // the value is never negative.
    if (s.empty() || s.size() > 9) return false;
    for (char c : s)
        if (c < '0' || c > '9') return false;
    *value = std::atoi(s.c_str());
    return true;
}

// Splits at every comma; substr with npos takes the rest of the text. "abc" is the older form and
// "abc,10,60,2" the full one. "abc,10", "abc,1,2,3,4", an empty id or an id over 64 characters all
// fail.
bool ReadPick(const std::string& value, SourcePick* pick) {
    std::vector<std::string> parts;
    size_t start = 0;
    for (;;) {
        const size_t comma = value.find(',', start);
        parts.push_back(value.substr(start, comma == std::string::npos ? comma : comma - start));
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    if (parts[0].empty() || parts[0].size() > 64) return false;
    pick->id = parts[0];
    if (parts.size() == 1) {
        pick->older_form = true;
        return true;
    }
    return parts.size() == 4 && Number(parts[1], &pick->count) && Number(parts[2], &pick->time) &&
           Number(parts[3], &pick->color);
}

bool Contains(const std::vector<std::string>& list, const std::string& s) {
    return std::find(list.begin(), list.end(), s) != list.end();
}

}  // namespace

// Loops while start is at most the text's length, so the last piece is read. A trailing '&' moves
// start past the end and stops the loop. An empty text yields no fields.
bool ParseForm(const std::string& text, FormFields* fields) {
    fields->clear();
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find('&', start);
        if (end == std::string::npos) end = text.size();
        if (end > start) {
            // Only an '=' inside the current piece splits it, and later '=' characters stay in the
            // value. A piece without '=' gets an empty value.
            const size_t eq = text.find('=', start);
            const size_t name_end = eq == std::string::npos || eq > end ? end : eq;
            std::string name, value;
            if (!Decode(text, start, name_end, &name)) return false;
            if (name_end < end && !Decode(text, name_end + 1, end, &value)) return false;
            fields->emplace_back(std::move(name), std::move(value));
        }
        start = end + 1;
    }
    return true;
}

bool ReadNewsSelection(const std::string& query, const std::string& body,
                       const SelectionNames& names, NewsSelection* s, std::string* reason) {
    *s = NewsSelection();
    // Both texts are decoded before any field is read, so broken encoding in either fails the
    // request.
    FormFields q, b;
    if (!ParseForm(query, &q)) {
        *reason = "broken percent-encoding in the query";
        return false;
    }
    if (!ParseForm(body, &b)) {
        *reason = "broken percent-encoding in the body";
        return false;
    }
    // have[] marks version, uid, win and pass in that order. An empty value still counts as
    // present here and is judged by the bounds check.
    bool have[4] = {false, false, false, false};
    // A repeated query name overwrites the earlier value. Unknown names are kept in order as menu
    // values.
    for (auto& f : q) {
        const std::string& n = f.first;
        if (n == "version") {
            s->version = f.second, have[0] = true;
        } else if (n == "uid") {
            s->uid = f.second, have[1] = true;
        } else if (n == "win") {
            s->win = f.second, have[2] = true;
        } else if (n == "pass") {
            s->pass = f.second, have[3] = true;
        } else if (n == "startup") {
            s->startup = f.second == "yes";
        } else if (n == "encrypt") {
            s->encrypt = f.second == "yes";
        } else if (n == "compress") {
            s->compress = f.second == "yes";
        } else if (n == "clicks") {
            // atoi gives 0 for text that is not a number; the count is then clamped to 0..100000.
            const int c = std::atoi(f.second.c_str());
            s->clicks = std::max(0, std::min(c, 100000));
        } else {
            s->menu_values.push_back(f);
        }
    }
    if (!have[0] || !have[1] || !have[2] || !have[3]) {
        *reason = "version, uid, win and pass are required";
        return false;
    }
    // win may be empty and the others may not. pass must be exactly 32 characters, and uid may
    // hold only printable ASCII without blanks.
    if (s->version.empty() || s->version.size() > 32 || s->uid.empty() || s->uid.size() > 64 ||
        s->win.size() > 64 || s->pass.size() != 32) {
        *reason = "version, uid, win or pass out of bounds";
        return false;
    }
    for (char c : s->uid)
        if (static_cast<unsigned char>(c) <= 0x20 || static_cast<unsigned char>(c) >= 0x7F) {
            *reason = "uid holds a control or non-ASCII character";
            return false;
        }

    // Picks are checked against the source names first, so a name in both lists counts as a
    // source. Each kind keeps its own set, so one id may be both a source and a channel. A
    // repeated id within a kind keeps its first pick.
    std::set<std::string> seen_sources, seen_channels;
    for (auto& f : b) {
        const std::string& n = f.first;
        if (n == "rss") {
            int v = 0;
            // Number fails on empty values and on values over nine digits.
            if (!Number(f.second, &v)) {
                *reason = "rss is not a number";
                return false;
            }
            s->rss = v;
        } else if (n == "onpage_r") {
            int v = 0;
            if (!Number(f.second, &v)) {
                *reason = "onpage_r is not a number";
                return false;
            }
            s->onpage = v;
        } else if (Contains(names.source_params, n) || Contains(names.channel_params, n)) {
            SourcePick pick;
            if (!ReadPick(f.second, &pick)) {
                *reason = "selection \"" + n + "\" does not read";
                return false;
            }
            const bool source = Contains(names.source_params, n);
            auto& seen = source ? seen_sources : seen_channels;
            if (!seen.insert(pick.id).second) continue;
            (source ? s->sources : s->channels).push_back(pick);
        }
        // Other names are left alone: a later ticker may send more than this server reads.
    }
    return true;
}
