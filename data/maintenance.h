#pragma once
// The HTML report that the structure checks write into. Start-up passes the common HTML
// writer through an adapter; tests record what is written.
#include <string_view>

namespace data {

class HtmlSink {
  public:
    virtual ~HtmlSink() = default;
    virtual void ENCABEZADO(std::string_view text, int level) = 0;
    // true opens a list, false closes it.
    virtual void LISTA(bool open) = 0;
    virtual void LISTAELEM(std::string_view text) = 0;
    virtual void ROTULO(std::string_view text) = 0;
    // true starts an indented block, false ends it.
    virtual void IDENTAR(bool on) = 0;
    virtual void PARRAFO(std::string_view text) = 0;
};

}  // namespace data
