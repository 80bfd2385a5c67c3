// Keystroke cost of the masked edit: 10,000 keys typed into an amount (FEIMPORTES, two
// decimals) and into a 128-character text edit, through the engine alone and through the
// widget (key events, the engine, the window text). The target is well under 1 ms per key.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QKeyEvent>
#include <memory>

#include "controls/edit/masked_text.h"
#include "controls/field_specs.h"
#include "controls/widgets/edit/masked_text.h"
#include "startup/parametros.h"

namespace {

// Types a fixed run of keys into a masked edit and measures the time for the whole run. One helper
// feeds the engine directly and the other sends Qt key events to the widget; both take a field
// specification and a function that gives the key for each index, so the amount and text cases
// share the same loops. The reported time is for 10,000 keys: 50 ms per iteration means 5
// microseconds per key.
constexpr int kKeys = 10000;

QApplication& app() {
    static int argc = 1;
    static char name[] = "masked_edit_bench";
    static char* argv[] = {name, nullptr};
    // Created at the first call, after the platform is chosen, since Qt reads that setting on
    // construction. The engine benchmarks do not call this function.
    static std::unique_ptr<QApplication> instance = [] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        return std::make_unique<QApplication>(argc, argv);
    }();
    return *instance;
}

std::shared_ptr<const gui::FIELDSPEC> amountSpec() {
    // The parameters exist only while FEIMPORTES is constructed, so its decimals have to be taken
    // up there. Afterwards GPARAMETROS is left empty.
    startup::GPARAMETROS = std::make_unique<startup::RPARAMETROS>();
    startup::GPARAMETROS->DECIMALES = 2;
    auto fieldSpec = std::make_shared<controls::FEIMPORTES>();
    startup::GPARAMETROS.reset();
    return fieldSpec;
}

// An amount: digits, the decimal key, decimals, a deletion; a fresh value now and then.
char amountKey(int i) {
    // Twelve keys, so the remainder does not reach the closing null: index 9 is the comma, 11 the
    // backspace, and 12 starts again at 1.
    static const char keys[] = "123456789,5\b";
    return keys[i % 12];
}

char textKey(int i) {
    return static_cast<char>('a' + i % 26);
}

void typeIntoEngine(benchmark::State& state, std::shared_ptr<const gui::FIELDSPEC> fieldSpec,
                    char (*key)(int)) {
    for (auto _ : state) {
        controls::MaskedText m;
        m.FIELDSPEC(fieldSpec);
        for (int i = 0; i < kKeys; ++i) {
            // Restarting every 120 keys falls on a whole round of the twelve amount keys and keeps
            // the text below its 128 characters. It happens 84 times in a run.
            if (i % 120 == 0) {
                // The empty value has to match the field's type: a number for N, otherwise a
                // string.
                m.__VALUE(m.TYPE() == "N" ? rt::Value(0.0) : rt::Value(std::string()));
                m.setCaret(1);
            }
            const char c = key(i);
            if (c == '\b')
                m.keyDown(controls::EditKey::Backspace);
            else
                m.character(c);
        }
        benchmark::DoNotOptimize(m.CTEXTOEDICION);
    }
    state.SetItemsProcessed(state.iterations() * kKeys);
}

void typeIntoWidget(benchmark::State& state, std::shared_ptr<const gui::FIELDSPEC> fieldSpec,
                    char (*key)(int)) {
    // Qt requires the application to exist before a widget is constructed.
    app();
    controls::RUNDELSLE edit;
    edit.FIELDSPEC(fieldSpec);
    for (auto _ : state) {
        for (int i = 0; i < kKeys; ++i) {
            if (i % 120 == 0) {
                edit.__VALUE(edit.TYPE() == "N" ? rt::Value(0.0) : rt::Value(std::string()));
                edit.setCursorPosition(0);
            }
            const char c = key(i);
            const bool back = c == '\b';
            // The key code is Key_A for all characters; the character itself travels in the
            // event's text. Backspace is the opposite, a key code with empty text.
            QKeyEvent press(QEvent::KeyPress, back ? Qt::Key_Backspace : Qt::Key_A, Qt::NoModifier,
                            back ? QString() : QString(QChar(c)));
            // sendEvent delivers at once and does not take ownership, so the event can live on the
            // stack.
            QApplication::sendEvent(&edit, &press);
        }
        benchmark::DoNotOptimize(edit.text());
    }
    state.SetItemsProcessed(state.iterations() * kKeys);
}

void BM_EngineAmount(benchmark::State& state) {
    typeIntoEngine(state, amountSpec(), amountKey);
}
void BM_EngineText128(benchmark::State& state) {
    typeIntoEngine(state, std::make_shared<controls::C128>(), textKey);
}
void BM_WidgetAmount(benchmark::State& state) {
    typeIntoWidget(state, amountSpec(), amountKey);
}
void BM_WidgetText128(benchmark::State& state) {
    typeIntoWidget(state, std::make_shared<controls::C128>(), textKey);
}

BENCHMARK(BM_EngineAmount)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EngineText128)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WidgetAmount)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WidgetText128)->Unit(benchmark::kMillisecond);

}  // namespace
