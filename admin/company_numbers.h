#pragma once
// What the number and name dialog of a new company knows without its window: the 950 number
// slots (free, a listed company's name, or the line-feed mark of a folder left by a deleted
// company), the proposed number, the text beside the number and the accept checks.
#include <cstdint>
#include <string>
#include <vector>

namespace data {
class FEMPRESAS;
}

namespace admin {

class CompanyNumbers {
  public:
    static constexpr int32_t kSlots = 950;
    // The mark of a number whose folder is still on disk without a row.
    static constexpr char kDeletedMark = '\n';

    // Packs the company list (deleted rows go), fills the slots from its rows and the root's
    // company folders, and answers the proposal: the lowest number below the test company's free in
    // the list, 0 when none is (taken before the folders are looked at, so it may be a deleted
    // company's). The list keeps its filter and position.
    int32_t SETUP2(data::FEMPRESAS& oList);

    // The slot of number n (1..950).
    const std::string& slot(int32_t n) const { return slots_.at(static_cast<size_t>(n - 1)); }
    // The text beside the number: the range error, the test company's reservation, the deleted
    // company's mark, free, or the
    // name of the company that has it (blanks cut at both ends).
    std::string TEXTONUMERO(int32_t n) const;

    enum class Fault { None, Range, Reserved, Taken, NoName };
    // The accept checks in their order.
    Fault check(int32_t n, const std::string& cName) const;
    // The error text of a fault.
    static std::string faultText(Fault f);

  private:
    std::vector<std::string> slots_ = std::vector<std::string>(kSlots);
};

}  // namespace admin
