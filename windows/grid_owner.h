#pragma once
// The window that owns a grid, as the grid sees it: the events the grid sends it, the row
// colours it may change, and the methods its owner-method columns name.
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "platform/runtime/value.h"
#include "windows/grid_columns.h"

namespace windows {

// The colours of the row being painted; an owner asked for row colours may change them.
struct RowColours {
    Colour TMPCOLORTEXTO = 0;
    Colour TMPCOLORFONDO = 0;
    Colour TMPCOLORTEXTOCA = 0;
    Colour TMPCOLORFONDOCA = 0;
};

// The cell a typed key was meant for when the cell is not edited.
struct TypedCell {
    int64_t recno = 0;
    rt::Value field;  // symbol, or nil
};

// The window that owns a grid. Events the grid always sends are plain virtuals; the optional
// ones answer false (or nothing) when the owner does not implement them, so the grid's own
// fallback runs. GRIDCONFIGURACION and GRIDCOLBOTONDERECHO are capabilities asked before any
// call.
class GridOwner {
  public:
    virtual ~GridOwner() = default;

    // Always sent.
    virtual void GRIDPONVALOR(const rt::Symbol& /*grid*/, int64_t /*nRecno*/,
                              const rt::Value& /*symField*/, const rt::Value& /*xValue*/) {}
    virtual void GRIDBUSCAR(const rt::Symbol& /*grid*/, int64_t /*nRecno*/,
                            const rt::Value& /*symField*/) {}
    virtual rt::Value COLUMNA(const rt::Value& /*symField*/) { return rt::Value(); }
    virtual void GRIDPREGUNTACOLOR(const rt::Symbol& /*grid*/, bool /*lCurrentRow*/,
                                   RowColours& /*colours*/) {}

    // Optional: true when implemented.
    virtual bool GRIDTECLAPULSADA(const rt::Symbol& /*grid*/, int /*nChar*/,
                                  const std::optional<TypedCell>& /*cell*/) {
        return false;
    }
    virtual bool GRIDTECLACONTROL(const rt::Symbol& /*grid*/, int /*nKey*/) { return false; }
    virtual bool GRIDBOTONDERECHO(const rt::Symbol& /*grid*/) { return false; }
    virtual bool GRIDDOBLECLICK(const rt::Symbol& /*grid*/) { return false; }
    virtual bool GRIDCAMBIAORDEN(const rt::Symbol& /*grid*/, const rt::Value& /*symField*/) {
        return false;
    }
    virtual bool PANTALLAREHACERANCHO() { return false; }
    // The owner's verdict on an edit; nothing when it does not implement the event.
    virtual std::optional<bool> GRIDSIEDITAMOS(const rt::Symbol& /*grid*/, int64_t /*nRecno*/,
                                               const rt::Value& /*symField*/) {
        return std::nullopt;
    }
    // The text a text editor opens with; nothing when it does not implement the event.
    virtual std::optional<rt::Value> GRIDTOMAVALOR(const rt::Symbol& /*grid*/, int64_t /*nRecno*/,
                                                   const rt::Value& /*symField*/) {
        return std::nullopt;
    }

    // Capabilities.
    virtual bool hasGRIDCONFIGURACION() const { return false; }
    virtual void GRIDCONFIGURACION() {}
    virtual bool hasGRIDCOLBOTONDERECHO() const { return false; }
    virtual void GRIDCOLBOTONDERECHO(int /*nColumn*/) {}

    // The methods that owner-method columns (edit kind 4) name, registered by the owner.
    using MethodHandler = std::function<rt::Value(const rt::Symbol& grid, int startingKey)>;
    void registerMethod(std::string name, MethodHandler handler);
    // The named method's answer; nil when the owner registered none of that name.
    rt::Value callMethod(std::string_view name, const rt::Symbol& grid, int startingKey);

  private:
    std::map<std::string, MethodHandler, std::less<>> methods_;
};

}  // namespace windows
