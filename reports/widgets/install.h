#pragma once
// What the list reports bring to a program with windows: the report dialog that JFORMREPORT
// opens, and the pre-format editor and automatic pre-format text the sheet designer asks for.
// Start-up (each main()) installs them once.
namespace reports {

void installReportWindows();

}  // namespace reports
