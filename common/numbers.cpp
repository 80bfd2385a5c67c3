#include "common/numbers.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "common/services.h"
#include "platform/runtime/expr.h"
#include "platform/runtime/settings.h"
#include "platform/runtime/strings.h"

std::string GSIGNODECIMAL = ",";
std::string GSIGNOMILES = ".";
std::string GMONEDA0;
std::string GMONEDA2;
double GCAMBIO02 = 0;

namespace {

const common::ResetRegistration resetNumbers([] {
    GSIGNODECIMAL = ",";
    GSIGNOMILES = ".";
    MONEDAS("", "", 0);
});

constexpr double kTolerance = 0.001;

// Puts the run time's decimal separator back when a formatting call ends, however it ends.
class DecimalSeparatorScope {
  public:
    explicit DecimalSeparatorScope(char sep) : saved_(rt::settings().decimalSep) {
        rt::settings().decimalSep = sep;
    }
    ~DecimalSeparatorScope() { rt::settings().decimalSep = saved_; }
    DecimalSeparatorScope(const DecimalSeparatorScope&) = delete;
    DecimalSeparatorScope& operator=(const DecimalSeparatorScope&) = delete;

  private:
    char saved_;
};

char decimalSeparator() {
    return GSIGNODECIMAL.empty() ? '.' : GSIGNODECIMAL.front();
}

}  // namespace

void PONSEPARADORES(const std::string& cDecimalSign) {
    GSIGNODECIMAL = cDecimalSign;
    GSIGNOMILES = cDecimalSign == "," ? "." : ",";
    rt::settings().thousandSep = GSIGNOMILES[0];
    rt::settings().decimalSep = GSIGNODECIMAL.empty() ? '.' : GSIGNODECIMAL[0];
}

bool ESCERO3(double n) {
    return std::fabs(n) < kTolerance;
}
bool NOCERO3(double n) {
    return std::fabs(n) > kTolerance;
}
bool ESIGUAL3(double a, double b) {
    return ESCERO3(a - b);
}
bool ESDISTINTO3(double a, double b) {
    return NOCERO3(a - b);
}
bool ESNEGATIVO3(double n) {
    return n < -0.00001;
}
bool ESCERO(double n, int nDec) {
    return std::fabs(n) < std::pow(10.0, -nDec);
}
bool SIENTREDOS(int64_t n, int64_t nLow, int64_t nHigh) {
    return nLow <= n && n <= nHigh;
}

std::string NTRIMINTERNO(double n) {
    if (n == 0) n = 0;  // no "-0"
    // The shortest text that reads back as the same number, never in exponent form; it is
    // written with "." whatever the user's separator.
    char buffer[400];  // room for the widest double in fixed notation
    auto result = std::to_chars(buffer, buffer + sizeof buffer, n, std::chars_format::fixed);
    return std::string(buffer, result.ptr);
}

std::string PONDEC(double n, int nDec) {
    if (nDec < 0) nDec = 0;
    // Zero within the suite's tolerance, unless the decimals shown hold it: at three or four
    // decimals 0,0005 is an amount, which a blank would show as none.
    if (ESCERO3(n) && rt::round(n, nDec) == 0) return "";
    std::string text = rt::allTrim(rt::str(n, 40, nDec));
    if (nDec == 0) return text;
    text = rt::strTran(text, ".", GSIGNODECIMAL);
    for (int i = 0; i < nDec; ++i) {
        if (text.empty() || text.back() != '0') return text;
        text.pop_back();
    }
    // Every decimal was a zero: the separator goes too.
    if (text.size() >= GSIGNODECIMAL.size() &&
        text.compare(text.size() - GSIGNODECIMAL.size(), std::string::npos, GSIGNODECIMAL) == 0)
        text.resize(text.size() - GSIGNODECIMAL.size());
    return rt::allTrim(text);
}

std::string CPNUMERO(const rt::Value& x, int nLen, int nDec, int nIntegers) {
    if (nLen < 0) nLen = 0;
    if (!x.isNumeric() || ESCERO(x.asNumber(), nDec + 1)) return rt::space(nLen);
    std::string picture;
    for (int i = std::max(nIntegers, 1); i > 0; --i)
        picture += i % 3 == 0 && !picture.empty() ? ",9" : "9";
    if (nDec > 0) picture += "." + std::string(nDec, '9');
    std::string text;
    {
        DecimalSeparatorScope scope(decimalSeparator());
        text = rt::lTrim(rt::transform(x, picture));
    }
    // A text wider than nLen is kept whole: cutting it would show a different amount.
    return text.size() < static_cast<size_t>(nLen) ? rt::padL(text, static_cast<size_t>(nLen))
                                                   : text;
}

std::string CPNUMERO0(const rt::Value& x, int nLen, int nDec) {
    if (x.isNumeric() && !ESCERO(x.asNumber(), nDec + 1)) return CPNUMERO(x, nLen, nDec);
    std::string zero = "0";
    if (nDec > 0) zero += GSIGNODECIMAL + std::string(nDec, '0');
    return zero;
}

double VALCOMA(std::string_view cText) {
    std::string text(cText);
    if (!GSIGNOMILES.empty()) text = rt::strTran(text, GSIGNOMILES, "");
    if (GSIGNODECIMAL != ".") text = rt::strTran(text, GSIGNODECIMAL, ".");
    const common::CompanyParameters* company = common::companyParameters();
    if (company && company->DECIMALES() == 0) {
        size_t point = text.find('.');
        if (point != std::string::npos) text.resize(point);
    }
    return rt::val(text);
}

rt::Value EVALUACADENA(std::string_view cExpr) {
    // The formula is typed by the user: only the calculator's whitelisted functions may run.
    try {
        rt::expr::EmptyScope scope;
        auto expression =
            rt::expr::Expression::compile(cExpr, scope, rt::expr::FunctionSet::Numeric);
        char type = expression.resultType().type;
        if (type != 'D' && type != 'N' && type != 'C') return rt::Value::array({"U"});
        rt::Value result = expression.eval(scope);
        return rt::Value::array({std::string(1, result.typeLetter()), result});
    } catch (const std::exception&) {
        return rt::Value::array({"U"});
    }
}

void MONEDAS(std::string cName0, std::string cName2, double nRate) {
    GMONEDA0 = std::move(cName0);
    GMONEDA2 = std::move(cName2);
    GCAMBIO02 = nRate;
}

double EUROPTS(double n) {
    return rt::round(n * GCAMBIO02, 0);
}

double PTSEURO(double n) {
    if (std::fabs(GCAMBIO02) < kTolerance) return n;
    return rt::round(n / GCAMBIO02, 2);
}
