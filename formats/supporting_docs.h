#pragma once
// Supporting documents of a record: files copied into the installation's "Justificantes\"
// folder under names that carry the company, the record kind and a running number; the
// record's list of them is kept in the additional-information data table under the key "?".
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/runtime/value.h"

class QWidget;

namespace formats {

// The supporting documents of one record: files copied into the installation, and their menu.
class CLJUSTIFICANTES {
  public:
    static constexpr int32_t kFirstCommand = 1501;

    CLJUSTIFICANTES(QWidget* oOwner, std::string_view cTipo, int64_t nNumero);

    void LEEDATOS(int64_t nNumero);
    // Stores the list for the record and empties it.
    CLJUSTIFICANTES& GRABA(int64_t nNumero);
    // The menu's description (items numbered from 1501).
    rt::Value MENUDESCRIPCION() const;
    void MENULANZA() const;
    void MENUEJECUTA(int32_t nCommand);
    void NUEVO();

    const std::vector<std::string>& files() const { return files_; }
    // The chosen file's own name of a stored name.
    std::string displayName(const std::string& stored) const;
    // GRAIZ + "Justificantes\".
    static std::string folder();

  private:
    std::string key(int64_t nNumero) const;

    QWidget* owner_ = nullptr;
    std::string tipo_;
    std::vector<std::string> files_;
};

}  // namespace formats
