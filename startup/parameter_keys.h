#pragma once
// The typed fields of a parameter store and the keys they live under, written once: a table of
// {key, member, kind} that LEER walks to fill the fields and GRABAR walks to write them back,
// so a key can never be read under one name and saved under another.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>

#include "platform/runtime/date.h"
#include "platform/runtime/strings.h"
#include "startup/parameter_store.h"

namespace startup {

// How a key's text becomes its field and back.
enum class ParameterKind {
    Text,     // the value as stored, `text` when empty; written as it is
    Trimmed,  // the value without surrounding blanks, `text` when empty; written as it is
    YesFlag,  // true only for "S"; written "S" or "N"
    NoFlag,   // false only for "N" (also true when absent); written "S" or "N"
    Logical,  // true only for "S"; written "S" or "N" unless the stored text already reads so
    Warning,  // true when empty or "S"; written "" (on) or "N"
    Number,   // the numeric value of the text, `number` when empty; written in decimal
    Colour,   // the numeric value, `number` when that is 0; written in decimal
    Date,     // the text read as a date in the current format; written so, "" for no date
};

template <class Owner>
struct ParameterKey {
    using Member = std::variant<std::string Owner::*, bool Owner::*, int16_t Owner::*,
                                int32_t Owner::*, uint32_t Owner::*, rt::Date Owner::*>;
    std::string_view key;
    Member member;
    ParameterKind kind;
    int64_t number = 0;          // default of Number and Colour
    std::string_view text = {};  // default of Text and Trimmed
};

namespace parameter_keys {

// What a key's stored text reads as, for one kind.
struct ReadValue {
    std::string text;
    int64_t number = 0;
    bool flag = false;
    rt::Date date;
};
ReadValue read(const BASEPARAMETROS& store, std::string_view key, ParameterKind kind,
               int64_t defaultNumber, std::string_view defaultText);
void write(BASEPARAMETROS& store, std::string_view key, ParameterKind kind, const std::string& text,
           int64_t number, bool flag, const rt::Date& date);

}  // namespace parameter_keys

// Fills every field of the table from the store.
template <class Owner>
void readParameterKeys(Owner& owner, std::span<const ParameterKey<Owner>> keys) {
    for (const ParameterKey<Owner>& k : keys) {
        const parameter_keys::ReadValue v =
            parameter_keys::read(owner, k.key, k.kind, k.number, k.text);
        std::visit(
            [&](auto member) {
                using T = std::remove_cvref_t<decltype(owner.*member)>;
                if constexpr (std::is_same_v<T, std::string>)
                    owner.*member = v.text;
                else if constexpr (std::is_same_v<T, bool>)
                    owner.*member = v.flag;
                else if constexpr (std::is_same_v<T, rt::Date>)
                    owner.*member = v.date;
                else
                    owner.*member = static_cast<T>(v.number);
            },
            k.member);
    }
}

// Writes every field of the table into the store (nothing reaches the disk).
template <class Owner>
void writeParameterKeys(Owner& owner, std::span<const ParameterKey<Owner>> keys) {
    for (const ParameterKey<Owner>& k : keys) {
        std::visit(
            [&](auto member) {
                using T = std::remove_cvref_t<decltype(owner.*member)>;
                const T& value = owner.*member;
                if constexpr (std::is_same_v<T, std::string>)
                    parameter_keys::write(owner, k.key, k.kind, value, 0, false, {});
                else if constexpr (std::is_same_v<T, bool>)
                    parameter_keys::write(owner, k.key, k.kind, {}, 0, value, {});
                else if constexpr (std::is_same_v<T, rt::Date>)
                    parameter_keys::write(owner, k.key, k.kind, {}, 0, false, value);
                else
                    parameter_keys::write(owner, k.key, k.kind, {}, static_cast<int64_t>(value),
                                          false, {});
            },
            k.member);
    }
}

}  // namespace startup
