#pragma once
// JPRINT: the chosen printer with its device-mode settings (paper, orientation, copies) and
// the page size in tenths of a millimetre that the whole printing road works with.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "printing/printer_backend.h"

class QWidget;

namespace printing {
// {width, height} in tenths of a millimetre.
using PageSize = std::array<int32_t, 2>;
}  // namespace printing

// The chosen printer with its paper, orientation and copies, and the page size.
class JPRINT {
  public:
    // The default printer.
    JPRINT();
    // A printer description "device,driver,port" as saved layouts store it; only the device
    // name is looked up. An unknown device is a missing printer.
    explicit JPRINT(std::string_view cNombre);

    std::string CDEVICE() const { return device_; }
    std::string CDRIVER() const { return driver_; }
    std::string CPORT() const { return port_; }
    std::string CNOMBRE() const { return device_ + "," + driver_ + "," + port_; }
    // The printer's handle: here its device name, "" for no printer.
    std::string HPRINTER() const { return device_; }

    void COPIAS(int16_t nCopies) { devMode_.copies = nCopies; }
    // Sets the device-mode orientation and keeps it as the orientation copy the sizes read.
    void ORIENTATION(int32_t nOrientation);
    int32_t ORIENTATION() const { return devMode_.orientation; }
    int32_t PAPERSIZE() const { return devMode_.paperSize; }
    void PAPERSIZE(int16_t nPaper) { devMode_.paperSize = nPaper; }
    printing::DevMode& GETDEVMODE() { return devMode_; }
    const printing::DevMode& GETDEVMODE() const { return devMode_; }

    // The chosen paper's name in the driver's list; "" when it is not there.
    std::string CNOMBREPAPEL() const;
    // The driver's size of the chosen paper in the orientation copy; nothing when the driver
    // lists no papers or not this one.
    std::optional<printing::PageSize> ATAMDM2() const;
    // ATAMDM2, or A4 in the orientation copy.
    printing::PageSize ATAMDM1() const;
    // The page before the reductions: the driver's size, else the measured printable page,
    // else A4.
    printing::PageSize ATAMDM0() const;
    // The page after the general parameters' reductions: the size every printing road uses.
    printing::PageSize ATAMDM() const;
    int32_t ANCHODM() const { return ATAMDM()[0]; }
    int32_t ALTODM() const { return ATAMDM()[1]; }

    // The printer setup dialog over this printer; true when the user accepted (the printer and
    // its settings may have changed).
    bool SETUP(QWidget* owner);

  private:
    void choose(std::string_view device);

    std::string device_;
    std::string driver_;
    std::string port_;
    printing::DevMode devMode_;
    int32_t orientationCopy_ = 1;
};

// The page size of a setup object that may be missing (callers of other subsystems can pass
// none): its ATAMDM, else the default printer's, else A4 reduced.
printing::PageSize tamanoPagina(const JPRINT* oJPrint);
