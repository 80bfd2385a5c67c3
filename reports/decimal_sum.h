#pragma once
// A running sum of amounts kept in whole units of its last decimal, so that no number of
// records moves a total off the sum of the amounts as they print.
#include <string>

namespace reports {

class DecimalSum {
  public:
    explicit DecimalSum(int decimals = 2);

    // Back to zero at `decimals` (0 to 15).
    void restart(int decimals);
    // Adds the amount rounded half away from zero to the sum's decimals, as its row prints it.
    void add(double amount);
    // The sum, or HUGE_VAL once it has outgrown every amount a table or a page can hold.
    double value() const;
    // The sum with its decimals, "." before them and no thousands marks ("-1234.50");
    // "" once it has outgrown them.
    std::string text() const;

  private:
    __int128 units_ = 0;
    int decimals_ = 2;
    bool overflowed_ = false;
};

}  // namespace reports
