/*
 * Adapts the merge layer's XFUSION job to the job interface of the report engine and registers a
 * factory for it, so that each job the engine asks for owns an XFUSION of its own.
 */
#include "merge/report_job.h"

#include <memory>

#include "merge/xfusion.h"
#include "platform/runtime/error.h"
#include "reports/report_engine.h"

namespace merge {

namespace {

class XfusionReportJob : public reports::ReportJob {
  public:
    bool CREAFICHERO() override {
        // Only a runtime error becomes a false answer; an exception of another type still reaches
        // the caller.
        try {
            job_.CREAFICHERO();
            return true;
        } catch (const rt::RuntimeError&) {
            return false;
        }
    }
    void GRABA(const std::string& cClass, const std::string& cKey,
               const rt::Value& value) override {
        // The value's own type picks the tag: a numeric one goes as "N", whatever else it holds as
        // "C".
        if (value.isNumeric())
            job_.GRABA(cClass, cKey, "N", value);
        else
            job_.GRABA(cClass, cKey, "C", value);
    }
    void GRABACOMUNES() override { job_.GRABACOMUNES(); }
    void CIERRA() override { job_.CIERRA(); }
    void LANZA(const std::string& cDestination) override { job_.LANZA(cDestination); }

  private:
    XFUSION job_{nullptr};
};

}  // namespace

void installReportJob() {
    reports::setReportJobFactory([] { return std::make_unique<XfusionReportJob>(); });
}

}  // namespace merge
