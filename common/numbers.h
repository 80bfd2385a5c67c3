#pragma once
// Tolerance tests for amounts, number texts for display and storage, reading typed numbers and
// formulas, and the two process-wide currencies.
#include <string>
#include <string_view>

#include "platform/runtime/value.h"

// Decimal and thousands separators the user chose (start-up sets them from the general
// parameters); "," and "." until then.
extern std::string GSIGNODECIMAL;
extern std::string GSIGNOMILES;

// The decimal sign of the general parameters ("," or "."), and the thousands mark the other
// one, for the number routines and the run time's pictures alike: every program and tool
// writes numbers through these.
void PONSEPARADORES(const std::string& cDecimalSign);

// Name of the first currency (pesetas), of the second (euros), and units of the first per unit
// of the second. Written only by MONEDAS.
extern std::string GMONEDA0;
extern std::string GMONEDA2;
extern double GCAMBIO02;

// Amounts are compared with a tolerance of 0.001, strict on both sides: a difference of exactly
// 0.001 is neither equal nor different.
bool ESCERO3(double n);
bool NOCERO3(double n);
bool ESIGUAL3(double a, double b);
bool ESDISTINTO3(double a, double b);
bool ESNEGATIVO3(double n);
// abs(n) < 10 ^ -nDec.
bool ESCERO(double n, int nDec);
bool SIENTREDOS(int64_t n, int64_t nLow, int64_t nHigh);

// The internal text of a number, "." as decimal point whatever the user's separator: the form
// numbers take in files and parameter texts.
std::string NTRIMINTERNO(double n);
// n with at most nDec decimals, trailing zero decimals dropped, GSIGNODECIMAL as separator;
// "" for a zero amount.
std::string PONDEC(double n, int nDec);
// x with thousands grouping and nDec decimals, padded on the left to nLen (0: no padding);
// nLen blanks when x is not a number or is zero at nDec + 1 decimals. The picture holds
// nIntegers digits before the point (twelve, or more for a field as wide); an amount with more
// shows as the overflow mark.
std::string CPNUMERO(const rt::Value& x, int nLen, int nDec, int nIntegers = 12);
// As CPNUMERO, but a zero or a non-number shows as "0" with nDec zero decimals (unpadded).
std::string CPNUMERO0(const rt::Value& x, int nLen, int nDec);
// A number typed with the user's separators; 0 when the text holds none.
double VALCOMA(std::string_view cText);
// Evaluates a typed formula with the calculator's functions: {type letter, result} for a
// date, number or text, {"U"} for anything else, including bad syntax.
rt::Value EVALUACADENA(std::string_view cExpr);

void MONEDAS(std::string cName0, std::string cName2, double nRate);
// An amount of the second currency in the first, rounded to units; 0 with no rate.
double EUROPTS(double n);
// An amount of the first currency in the second, rounded to cents; unchanged with no rate.
double PTSEURO(double n);
