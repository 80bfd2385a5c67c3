#pragma once
// Simple HTML reports (structure checks, conversion reports, lists) written element by element,
// one line each, CR LF ended, in CP1252 declared as iso-8859-1.
#include <cstdint>
#include <string>
#include <string_view>

#include "common/text_file.h"

// A simple HTML report written element by element into one file.
class DOCHTM {
  public:
    // Creates cFile (emptying an existing one) and writes the page head titled cTitle. When the
    // file cannot be created every later operation does nothing.
    DOCHTM(std::string_view cFile, std::string_view cTitle);
    // CIERRA when still open.
    ~DOCHTM();
    DOCHTM(const DOCHTM&) = delete;
    DOCHTM& operator=(const DOCHTM&) = delete;

    // Writes cText as it is, without line end; a failed write closes the report for good.
    void FW(std::string_view cText);
    void FWLN(std::string_view cText);
    // A line written unescaped.
    void DIRECTO(std::string_view cLine);
    // cText escaped for HTML (rt::htmlEscape): an "&" of a name must not start an entity.
    static std::string CAMBIOTEXTO(std::string_view cText);
    void ENCABEZADO(int nLevel, std::string_view cText);
    void PARRAFO(std::string_view cText);
    void LISTA(bool lOpen);
    void LISTAELEM(std::string_view cText);
    // Opens or closes an indented block; closing at depth 0 writes the tag and keeps depth 0.
    void IDENTAR(bool lOpen);
    void TABLA(bool lOpen, std::string_view cAttr = "");
    void FILA(bool lOpen);
    void CELDA(std::string_view cText, std::string_view cAttr = "");
    void CELDACABECERA(std::string_view cText, std::string_view cAttr = "");
    // The eight-line banner.
    void ROTULO(std::string_view cText);
    // n lines "<br>".
    void CRLF(int n = 1);
    // Closes the indented blocks, writes "<hr>" and the dated footer, closes the file.
    void CIERRA();
    // As CIERRA but without the footer and the closing body and html tags.
    void CIERRAN();
    // CIERRA when still open, then asks the desktop to open the file.
    void MUESTRA();

    bool isOpen() const { return open_; }

  private:
    void closeBlocks();
    void element(std::string_view tag, std::string_view attr, std::string_view text);

    MDTEXTFILE file_;
    bool open_ = false;
    std::string name_;
    uint32_t depth_ = 0;
};
