// This engine's reading of one table for bench/written_peers.sh, printed as bench/peers/readall.prg
// prints Harbour's, so the two can be compared line by line:
//   written_peer TABLE
// The table is opened shared and read-only with its structural index, deleted records shown:
// "reccount N", a line per field ("field NAME TYPE LENGTH DECIMALS"), a line per record in file
// order ("N[*]|VALUE|..."), then per tag "tag NAME key KEY for FOR desc T/F unique F type T size N
// count N", "walk R R ..." (the records in the tag's order) and "seek ok N" or "seek miss R ..." (a
// seek of each walked record's own key, good when it finds a record whose key is the same; "R(for)"
// when the record's FOR is false). Values: text with bytes outside printable ASCII (and "|", "\")
// as \xHH, numbers with their field's decimals, dates YYYYMMDD, logicals T/F, memos
// "length:CRC32" of their bytes.
#include <cinttypes>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/dbf/work_area.h"
#include "platform/runtime/date.h"
#include "platform/runtime/error.h"
#include "platform/runtime/settings.h"

namespace {

uint32_t crc32(const std::string& s) {
    uint32_t c = 0xFFFFFFFFu;
    for (unsigned char b : s) {
        c ^= b;
        for (int k = 0; k < 8; ++k)
            c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1u)));
    }
    return ~c;
}

std::string escaped(const std::string& s) {
    std::string out;
    for (unsigned char c : s) {
        if (c < 32 || c > 126 || c == '|' || c == '\\') {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02x", c);
            out += hex;
        } else {
            out += char(c);
        }
    }
    return out;
}

std::string number(double v, int decimals) {
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals, v);
    std::string s = text;
    return s == "-0" || s.find_first_not_of("-0.") == std::string::npos ? s.substr(s[0] == '-') : s;
}

std::string value(const dbf::WorkArea& w, int pos, const dbf::FieldDef& f) {
    switch (f.type) {
        case 'C':
            return escaped(w.fieldText(pos));
        case 'M':
        case 'G':
        case 'W':
        case 'P': {
            const rt::Value v = w.fieldGet(pos);
            if (!v.isString()) return "?";
            char hex[16];
            std::snprintf(hex, sizeof hex, "%08x", crc32(v.asString()));
            return std::to_string(v.asString().size()) + ':' + hex;
        }
        default:
            break;
    }
    const rt::Value v = w.fieldGet(pos);
    if (v.isNumeric()) return number(v.asNumber(), f.type == 'I' ? 0 : f.decimals);
    if (v.isDate()) return rt::dtos(v.asDate());
    if (v.isLogical()) return v.asLogical() ? "T" : "F";
    if (v.isString()) return escaped(v.asString());
    return "?";
}

void tag(dbf::WorkArea& w, int order) {
    const dbf::TagInfo& info = w.indexFile()->tags()[size_t(order - 1)]->info();
    w.setOrder(order);
    std::printf("tag %s key %s for %s desc %s unique F type %c size %d count %" PRIu64 "\n",
                info.name.c_str(), info.keyExpr.c_str(), info.forExpr.c_str(),
                info.descending ? "T" : "F", info.keyType, info.keyLength, w.keyCount());
    std::vector<uint32_t> walk;
    std::string line = "walk";
    for (w.goTop(); !w.eof(); w.skip()) {
        walk.push_back(uint32_t(w.recNo()));
        line += ' ' + std::to_string(w.recNo());
    }
    std::printf("%s\n", line.c_str());
    try {
        const auto key = rt::expr::Expression::compile(info.keyExpr, w);
        std::optional<rt::expr::Expression> cond;
        if (!info.forExpr.empty()) cond.emplace(rt::expr::Expression::compile(info.forExpr, w));
        std::string miss;
        for (uint32_t r : walk) {
            w.goTo(r);
            const rt::Value k = key.eval(w);
            if (cond && !cond->eval(w).asLogical())
                miss += ' ' + std::to_string(r) + "(for)";
            else if (!w.seek(k) || !rt::exactlyEquals(key.eval(w), k))
                miss += ' ' + std::to_string(r);
        }
        if (miss.empty())
            std::printf("seek ok %zu\n", walk.size());
        else
            std::printf("seek miss%s\n", miss.c_str());
    } catch (const std::exception& e) {
        std::printf("key error: %s\n", e.what());
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: written_peer TABLE\n");
        return 2;
    }
    rt::settings().deleted = false;
    dbf::WorkArea w;
    try {
        w.open(argv[1], true, true);
    } catch (const std::exception& e) {
        std::printf("open error: %s\n", e.what());
        return 1;
    }
    try {
        const std::vector<dbf::FieldDef> st = w.dbStruct();
        std::printf("reccount %u\n", w.lastRec());
        for (const dbf::FieldDef& f : st)
            std::printf("field %s %c %d %d\n", f.name.c_str(), f.type, f.length, f.decimals);
        w.setOrder(0);
        for (w.goTop(); !w.eof(); w.skip()) {
            std::string line = std::to_string(w.recNo()) + (w.deleted() ? "*" : "");
            for (size_t i = 0; i < st.size(); ++i)
                line += '|' + value(w, int(i + 1), st[i]);
            std::printf("%s\n", line.c_str());
        }
        for (int order = 1; order <= w.orderCount(); ++order)
            tag(w, order);
    } catch (const std::exception& e) {
        std::printf("read error: %s\n", e.what());
        return 1;
    }
    return 0;
}
