#pragma once
// The job object of a list report's script export, run by the merge layer's job (key file and
// generator). The layer's installWindows() (merge/widgets/install.h) installs it into the
// report engine.
namespace merge {

void installReportJob();

}  // namespace merge
