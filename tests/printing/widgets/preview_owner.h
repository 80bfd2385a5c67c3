/*
 * Requests end up in one list in the order they arrive, commands and task messages with their
 * number, so a test can compare a whole sequence at once. Reading the page leaves no entry.
 */
#pragma once
// An owner of a preview control that writes down what the control asked of it.
#include <QCoreApplication>
#include <string>
#include <vector>

#include "printing/widgets/vvisor.h"

namespace printing::testing {

class RecordingOwner : public PreviewOwner {
  public:
    // Handed out by reference, so a test can fill it after the view has been built.
    Page page;
    std::vector<std::string> calls;
    const Page& AORDENES() const override { return page; }
    void IMPRIMIRTODO() override { calls.push_back("todo"); }
    void IMPRIMIRHOJAACTUAL() override { calls.push_back("actual"); }
    void IMPRIMIRDETERMINADAS() override { calls.push_back("determinadas"); }
    void IMPRIMIRSIGUIENTES() override { calls.push_back("siguientes"); }
    void PONTEEN() override { calls.push_back("ponteen"); }
    bool COMANDO(int32_t n) override {
        calls.push_back("comando " + std::to_string(n));
        return true;
    }
    void ENDDIALOG() override { calls.push_back("end"); }
    void WM_TAREA(int32_t w) override { calls.push_back("tarea " + std::to_string(w)); }
};

}  // namespace printing::testing
