/*
 * Turns band tables, content lines and code strings into rows, and back. LEEBANDAS loads the user
 * and standard lists, then LEEBANDASUSADAS resolves each four-character code to a position in one
 * of them, which ROTULOBANDASUSADAS and ELIGE use as an index. Those positions hold only while the
 * lists stay as they were, so the codes have to be decoded again after a list changes. Content
 * lines store just what differs from the option catalogue, which must therefore be at hand to read
 * them.
 */
#include "windows/bands.h"

#include <algorithm>
#include <filesystem>

#include "common/arrays.h"
#include "common/files.h"
#include "common/texts.h"
#include "data/globals.h"
#include "data/jserver.h"
#include "data/table_batch.h"
#include "platform/dbf/work_area.h"
#include "platform/gui/dialog_service.h"
#include "platform/os/files.h"
#include "platform/runtime/strings.h"

namespace windows {

namespace {

constexpr std::string_view kDot = "\xB7";

// The leading number of a text, as the suite's Val reads it; 0 without digits.
int32_t leadingNumber(std::string_view text) {
    return static_cast<int32_t>(rt::val(text));
}

}  // namespace

std::vector<OptionRow> optionCatalogue(const std::vector<TBEntry>& atb) {
    std::vector<OptionRow> rows;
    for (const TBEntry& e : atb) {
        if (e.isSeparator()) continue;
        // Caption and picture go in twice: as the defaults and as the values in use, which start
        // out equal to them.
        rows.push_back({e.data.NBASE, e.data.NICON, e.data.CTIP, e.data.CROTULO, e.command,
                        e.data.CROTULO, e.data.NICON});
    }
    return rows;
}

std::vector<OptionRow> contentToRows(const std::string& content,
                                     const std::vector<OptionRow>& catalogue) {
    std::vector<OptionRow> rows;
    for (const std::string& line : splitLines(content)) {
        if (line.empty()) continue;
        const auto fields = splitKeepingEmpty(line, kDot);
        // Fewer than three fields are accepted: a line holding just "12" gives option 12 with its
        // default caption and picture.
        if (fields.size() > 3) continue;
        const int32_t option = leadingNumber(fields[0]);
        if (option <= 0) continue;
        auto it = std::find_if(catalogue.begin(), catalogue.end(),
                               [&](const OptionRow& r) { return r.option == option; });
        if (it == catalogue.end()) continue;
        // Starts from a copy of the catalogue's row, so tip, command and defaults come from the
        // menu and the line can override just the caption and picture in use.
        OptionRow row = *it;
        if (fields.size() > 1 && !fields[1].empty()) row.captionInUse = fields[1];
        if (fields.size() > 2) {
            const int32_t picture = leadingNumber(fields[2]);
            if (picture != 0) row.pictureInUse = picture;
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

// Option 12 with caption "Save" and its default picture is written as 12, separator, Save,
// separator, CR LF. Because defaults are left empty, contentToRows takes them from the catalogue
// it is given, and an unaltered button follows later changes to the menu's captions and pictures.
std::string rowsToContent(const std::vector<OptionRow>& rows) {
    std::string out;
    for (const OptionRow& r : rows) {
        out += std::to_string(r.option);
        out += kDot;
        if (r.captionInUse != r.caption) out += r.captionInUse;
        out += kDot;
        if (r.pictureInUse != r.picture) out += std::to_string(r.pictureInUse);
        out += "\r\n";
    }
    return out;
}

// The order of the elements is a contract with optionRowOf, which reads them by position and skips
// the empty fourth.
rt::Value optionRowValue(const OptionRow& row) {
    return rt::Value::array({row.option, row.picture, row.tip, "", row.caption, row.command,
                             row.captionInUse, row.pictureInUse});
}

OptionRow optionRowOf(const rt::Value& v) {
    // Elements count from 1 here, and the length is tested before the element is touched, so a
    // short array gives 0 rather than an access past its end.
    const auto number = [&](size_t i) {
        return v.isArray() && v.len() >= i && v[i].isNumeric() ? static_cast<int32_t>(v[i].asInt())
                                                               : 0;
    };
    const auto text = [&](size_t i) {
        return v.isArray() && v.len() >= i && v[i].isString() ? v[i].asString() : std::string();
    };
    return {number(1), number(2), text(3), text(5), number(6), text(7), number(8)};
}

// 7 gives "B007" or "C007". Numbers must stay within 0 to 999: 1000 would make a five-character
// code, and the readers of the code string step through it four characters at a time.
std::string bandCode(bool standard, int32_t number) {
    std::string digits = std::to_string(number);
    if (digits.size() < 3) digits.insert(0, 3 - digits.size(), '0');
    return (standard ? "B" : "C") + digits;
}

// With 1, 2 and 4 in use the answer is 3, so gaps left by removed bands are filled first. The
// limit of 999 matches the three digits of NUMERO and of a band code.
std::optional<int32_t> lowestFreeBandNumber(const std::vector<BandRow>& rows) {
    for (int32_t n = 1; n <= 999; ++n)
        if (std::none_of(rows.begin(), rows.end(), [n](const BandRow& r) { return r.number == n; }))
            return n;
    return std::nullopt;
}

// From "B001C002", switching C002 off leaves "B001", and switching it on returns the string
// unchanged, with the code in its old place. A trailing piece shorter than four characters is
// dropped.
std::string switchBandCode(const std::string& cUsed, const std::string& code, bool lOn) {
    // Whole four-character codes only, so "C001" never matches across two codes.
    std::string kept;
    bool present = false;
    for (size_t i = 0; i + 4 <= cUsed.size(); i += 4) {
        const std::string c = cUsed.substr(i, 4);
        if (c == code) {
            present = true;
            if (!lOn) continue;
        }
        kept += c;
    }
    if (lOn && !present) kept += code;
    return kept;
}

std::string CLBANDAS::standardTable() {
    return GRAIZ + "bin\\bandas.dbf";
}
std::string CLBANDAS::userTable() {
    return GCOMUN + "bandas.dbf";
}

std::vector<BandRow> CLBANDAS::LEEBANDASTIPO(const std::string& cFile) {
    std::vector<BandRow> rows;
    if (!std::filesystem::exists(data::tablePath(cFile))) return rows;
    // Only read: the standard table may be read-only for the person.
    data::JSERVER table(cFile, std::nullopt, true);
    for (table.GOTOP(); !table.EOF_(); table.SKIP()) {
        // Deleted records stay in the table until it is packed, so they are passed over here;
        // RECNO still gives the true record of the rows kept.
        if (table.DELETED()) continue;
        rows.push_back({rt::rTrim(table.FIELDGET("NOMBRE").asString()),
                        static_cast<int32_t>(table.FIELDGET("NUMERO").asNumber()),
                        table.FIELDGET("CONTENIDO").asString(), table.RECNO()});
    }
    table.CLOSE();
    return rows;
}

void CLBANDAS::createUserTable() {
    const std::string from = standardTable();
    const std::string to = userTable();
    // Swaps the last three letters, "bandas.dbf" to "bandas.fpt". CONTENIDO is a memo field, whose
    // text lives in that second file, so the table needs both copied.
    const auto memo = [](const std::string& dbf) { return dbf.substr(0, dbf.size() - 3) + "fpt"; };
    // The conditions run left to right, so the memo is copied only after the table. If any of them
    // fails, control falls through to createBandTable.
    if (std::filesystem::exists(data::tablePath(from)) && COPIAFICHERO(from, to) &&
        COPIAFICHERO(memo(from), memo(to))) {
        data::JSERVER table(to, false);
        // Empties the copy of the standard bands while keeping its structure.
        table.ZAP();
        table.CLOSE();
        return;
    }
    // No standard table to copy: the band layout itself.
    createBandTable(to);
}

void CLBANDAS::createBandTable(const std::string& cFile) {
    dbf::WorkArea::create(
        data::tablePath(cFile),
        {{"NOMBRE", 'C', 40, 0}, {"NUMERO", 'N', 3, 0}, {"CONTENIDO", 'M', 10, 0}});
}

// The record member of each band is ignored: APPEND adds a new record at the end, whatever record
// the band was read from.
void CLBANDAS::appendBands(const std::string& cFile, const std::vector<BandRow>& bands) {
    data::JSERVER table(cFile);
    data::changeWhole(table, [&] {
        for (const BandRow& band : bands) {
            table.APPEND();
            table.FIELDPUT("NUMERO", band.number);
            table.FIELDPUT("NOMBRE", band.name);
            table.FIELDPUT("CONTENIDO", band.content);
        }
    });
    table.CLOSE();
}

CLBANDAS& CLBANDAS::LEEBANDAS(const std::string& cUsed) {
    // A read-only user table is a copy an earlier run could not empty (the standard table was
    // read-only, and so was its copy then): it is made again, or it would fail every time.
    const std::filesystem::path table = data::tablePath(userTable());
    if (std::filesystem::exists(table) && !os::isReadOnly(table)) {
        ABANDASCREADAS = LEEBANDASTIPO(userTable());
    } else {
        createUserTable();
        // The table was just made without bands, so there is nothing to read; clearing removes
        // rows left from an earlier load.
        ABANDASCREADAS.clear();
    }
    ABANDASESTANDAR = LEEBANDASTIPO(standardTable());
    // Comes last because decoding looks the codes up in both lists filled above.
    return LEEBANDASUSADAS(cUsed);
}

// Any letter but B means a user band. With standard bands numbered 1 and 5, "B005" becomes
// position 2, since the position is the place in the list and not the band number. Codes whose
// number is not in the list are left out, and the order of the string is kept.
CLBANDAS& CLBANDAS::LEEBANDASUSADAS(const std::string& cUsed) {
    ABANDASUSADAS.clear();
    for (size_t i = 0; i + 4 <= cUsed.size(); i += 4) {
        const bool standard = cUsed[i] == 'B';
        const int32_t number = leadingNumber(std::string_view(cUsed).substr(i + 1, 3));
        const auto& list = standard ? ABANDASESTANDAR : ABANDASCREADAS;
        auto it = std::find_if(list.begin(), list.end(),
                               [&](const BandRow& r) { return r.number == number; });
        if (it != list.end())
            ABANDASUSADAS.push_back({standard, static_cast<int>(it - list.begin()) + 1});
    }
    return *this;
}

std::string CLBANDAS::ROTULOBANDASUSADAS() const {
    std::string out;
    for (const UsedBand& u : ABANDASUSADAS) {
        if (!out.empty()) out += ",";
        // Positions count from 1, hence the subtraction. There is no range check, so the lists
        // must be the ones the codes were decoded against.
        out += (u.standard ? ABANDASESTANDAR : ABANDASCREADAS)[u.position - 1].name;
    }
    return out;
}

// Needs both lists loaded by LEEBANDAS. Afterwards ABANDASUSADAS still reflects cUsed and not the
// returned string, so a caller that accepts the choice has to decode the result.
std::string CLBANDAS::ELIGE(QWidget* oOwner, const std::string& cUsed) {
    LEEBANDASUSADAS(cUsed);
    std::vector<std::string> names;
    for (const BandRow& r : ABANDASCREADAS)
        names.push_back(r.name);
    for (const BandRow& r : ABANDASESTANDAR)
        names.push_back(r.name);
    // The number of user bands is the offset of the standard ones in the joined list. With three
    // user bands, standard position 2 is ticked as row 5, and row 5 comes back as standard index 5
    // - 3 - 1 = 1.
    const int users = static_cast<int>(ABANDASCREADAS.size());
    std::vector<int64_t> ticked;
    for (const UsedBand& u : ABANDASUSADAS)
        ticked.push_back(u.standard ? users + u.position : u.position);
    const std::string title = common::texts::BANDAS("ELIGE_BANDAS");
    gui::PickRequest request = gui::PickRequest::ofLines(title, names, 25);
    request.multiple = true;
    request.ticked = ticked;
    const std::vector<int64_t> rows = gui::dialogs().pickRows(oOwner, request);
    if (rows.empty()) return cUsed;
    std::string out;
    for (int64_t r : rows)
        out += r > users ? bandCode(true, ABANDASESTANDAR[r - users - 1].number)
                         : bandCode(false, ABANDASCREADAS[r - 1].number);
    return out;
}

}  // namespace windows
