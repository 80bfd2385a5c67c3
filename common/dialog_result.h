#pragma once
// The process-wide result of the last modal dialog, and the sheet designer's copy list.
#include "platform/runtime/value.h"

// {0} means no result; any other array is the answer of the last dialog, laid out as that
// dialog defines. Nil until the first GR_LIMPIA.
extern rt::Value GR_DATOS;
// The small input dialogs' answer: empty, or {the accepted text}.
extern rt::Value GR_DATOSLEE;
// The sheet designer's copied elements; an empty array at load.
extern rt::Value GCOPIARPEGAR;

// Sets GR_DATOS to {0} and returns it.
rt::Value GR_LIMPIA();
// True when GR_DATOS is a non-empty array whose element 1 is anything but the number 0, or
// which has two or more elements.
bool GR_CONDATOS();

// lNew empties GCOPIARPEGAR first; then xItem is appended.
void _COPIARPEGARPUSH(bool lNew, rt::Value xItem);
