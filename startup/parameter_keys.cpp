/*
 * Converts between the text in a parameter store and a typed value, with one case for each kind.
 * read fills just the member of ReadValue that the kind uses, and write looks at just the matching
 * argument. readParameterKeys and writeParameterKeys choose that member by the type of the field,
 * so a key's kind must suit its field: a bool field declared as Number would be read as false
 * whatever is stored.
 */
#include "startup/parameter_keys.h"

#include "platform/runtime/date.h"

namespace startup::parameter_keys {

ReadValue read(const BASEPARAMETROS& store, std::string_view key, ParameterKind kind,
               int64_t defaultNumber, std::string_view defaultText) {
    ReadValue v;
    const std::string stored = store.VALORCOMANDO(key);
    // The flag kinds differ on texts other than "S" and "N". An empty text gives false for YesFlag
    // and Logical but true for NoFlag and Warning; a lower-case "s" gives true for NoFlag alone.
    switch (kind) {
        case ParameterKind::Text:
            v.text = stored.empty() ? std::string(defaultText) : stored;
            break;
        case ParameterKind::Trimmed:
            // A text of blanks falls back to the default here, whereas Text would keep the blanks.
            v.text = rt::allTrim(stored);
            if (v.text.empty()) v.text = defaultText;
            break;
        case ParameterKind::YesFlag:
        case ParameterKind::Logical:
            v.flag = stored == "S";
            break;
        case ParameterKind::NoFlag:
            v.flag = stored != "N";
            break;
        case ParameterKind::Warning:
            v.flag = stored.empty() || stored == "S";
            break;
        case ParameterKind::Number:
            v.number = stored.empty() ? defaultNumber : static_cast<int64_t>(rt::val(stored));
            break;
        case ParameterKind::Colour:
            v.number = static_cast<int64_t>(rt::val(stored));
            // A stored "0" also takes the default here, while Number keeps it as 0.
            if (v.number == 0) v.number = defaultNumber;
            break;
        case ParameterKind::Date:
            v.date = rt::ctod(rt::allTrim(stored));
            break;
    }
    return v;
}

void write(BASEPARAMETROS& store, std::string_view key, ParameterKind kind, const std::string& text,
           int64_t number, bool flag, const rt::Date& date) {
    switch (kind) {
        case ParameterKind::Text:
        case ParameterKind::Trimmed:
            store.ESCRIBIRCOMANDO(key, text);
            break;
        case ParameterKind::YesFlag:
        case ParameterKind::NoFlag:
            store.ESCRIBIRCOMANDOL(key, flag);
            break;
        case ParameterKind::Logical: {
            // A text the suite's other programs wrote ("s", "n") that still reads as the value
            // is left as they wrote it.
            const std::string stored = store.VALORCOMANDO(key);
            // With "n" stored and a false flag nothing is written. With "s" stored and a true flag
            // "S" is written, because "s" reads as false. An empty entry is always written.
            if (stored.empty() || (stored == "S") != flag) store.ESCRIBIRCOMANDOL(key, flag);
            break;
        }
        case ParameterKind::Warning:
            // Switching a warning on clears its entry, which read takes as true.
            store.ESCRIBIRCOMANDO(key, flag ? "" : "N");
            break;
        case ParameterKind::Number:
        case ParameterKind::Colour:
            store.ESCRIBIRCOMANDO(key, std::to_string(number));
            break;
        case ParameterKind::Date:
            // An empty date is no entry rather than the blank date mask.
            store.ESCRIBIRCOMANDO(key, date.isEmpty() ? std::string() : rt::dtoc(date));
            break;
    }
}

}  // namespace startup::parameter_keys
