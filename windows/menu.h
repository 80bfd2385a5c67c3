#pragma once
// What a program's main menu records beyond its items: the separator rule between the groups it
// appends, and, for every command that may go on a toolbar or an option band, its toolbar data.
// The Qt menu (JMENU, windows/widgets/menu.h) sits on this record.
#include <cstdint>
#include <string>
#include <vector>

namespace windows {

// The toolbar data of one menu command.
struct DATTB {
    int32_t NBASE = 0;  // the option number option bands name it by
    int32_t NICON = 0;  // picture in the standard strip, from 1
    std::string CROTULO;
    std::string CTIP;  // empty: no tooltip
    friend bool operator==(const DATTB&, const DATTB&) = default;
};

// One recorded entry: a command with its data, or a separator (command 0).
struct TBEntry {
    int32_t command = 0;
    DATTB data;
    bool isSeparator() const { return command == 0; }
    friend bool operator==(const TBEntry&, const TBEntry&) = default;
};

// One item of the toolbar DAMETB builds: a button, or a separator when command is 0.
struct TBItem {
    int32_t command = 0;
    int32_t picture = 0;
    std::string caption;
    std::string tip;
    friend bool operator==(const TBItem&, const TBItem&) = default;
};

class MenuRecord {
  public:
    explicit MenuRecord(bool lPrincipal = false) : SIPRINCIPAL(lPrincipal) {}

    // Whether the group or option about to be appended takes a separator before it; clears
    // SIINICIO. A menu bar never takes one, nor the first group of a popup.
    bool separatorBeforeNext();

    // Records the toolbar data of a command; checks nothing against the menu.
    void recordTool(int32_t nCommand, int32_t nBase, int32_t nIcon, const std::string& cCaption,
                    const std::string& cTip);
    void recordSeparator() { ATB.push_back({}); }

    // The toolbar's items in order: a leading separator, then each button followed by a
    // separator, and each recorded separator as one more.
    std::vector<TBItem> toolbarItems() const;

    bool SIINICIO = true;
    bool SIPRINCIPAL = false;
    std::vector<TBEntry> ATB;
};

}  // namespace windows
