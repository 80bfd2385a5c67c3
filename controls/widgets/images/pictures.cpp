/*
 * Finds pictures compiled into the Qt resources and turns them into bitmaps and icons. A name goes
 * through findResource to a stored file; loadBitmapResource then swaps three greys of the image's
 * colour table for colours of the given palette, while loadIconResource hands the file straight to
 * QIcon. The two macros generate the constructors of the picture classes from these loaders. The
 * resource data is registered on first use, by a lookup or by the name listing, whichever comes
 * first.
 */
#include "controls/widgets/images/pictures.h"

#include <QApplication>
#include <QDir>
#include <stdexcept>

#include "platform/runtime/strings.h"

// Q_INIT_RESOURCE may not be used inside a namespace, so this wrapper stands outside controls.
static void initPictures() {
    Q_INIT_RESOURCE(pictures);
}

namespace controls {

namespace {

const QString kFolder = QStringLiteral(":/pictures");

// The stored file of a resource name, ignoring case and extension.
QString findResource(std::string_view name, const char* extension) {
    // The static initialiser registers the resources once, before the folder is first listed;
    // without it a static library's resources could be absent.
    static const bool loaded = (initPictures(), true);
    (void)loaded;
    // The extension is appended as given, so callers must pass it in capitals: "BMPBuscar" and
    // ".BMP" give "BMPBUSCAR.BMP", which is compared with the capitalised file name.
    const std::string wanted = rt::upper(name) + extension;
    for (const QString& file : QDir(kFolder).entryList(QDir::Files))
        if (rt::upper(file.toStdString()) == wanted) return kFolder + "/" + file;
    throw std::runtime_error("missing picture resource " + std::string(name));
}

QPalette currentPalette() {
    return QApplication::palette();
}

}  // namespace

std::vector<std::string> pictureResourceNames() {
    static const bool loaded = (initPictures(), true);
    (void)loaded;
    std::vector<std::string> names;
    // Only the last extension is dropped, so a bitmap and an icon that share a base name would
    // give that name twice.
    for (const QString& file : QDir(kFolder).entryList(QDir::Files))
        names.push_back(QFileInfo(file).completeBaseName().toStdString());
    return names;
}

QImage loadBitmapResource(std::string_view name, const QPalette& palette) {
    const QString file = findResource(name, ".BMP");
    QImage image(file);
    if (image.isNull())
        throw std::runtime_error("unreadable picture resource " + std::string(name));
    // The mapping works on a colour table, which an image in a direct-colour format does not have.
    if (image.format() != QImage::Format_Indexed8)
        image = image.convertToFormat(QImage::Format_Indexed8);
    QList<QRgb> colours = image.colorTable();
    // The else-if chain compares each entry with its original colour once, so a replacement that
    // happens to equal another of the greys is not mapped again.
    for (QRgb& c : colours) {
        if (c == qRgb(128, 128, 128))
            c = palette.color(QPalette::Dark).rgb();
        else if (c == qRgb(192, 192, 192))
            c = palette.color(QPalette::Button).rgb();
        else if (c == qRgb(223, 223, 223))
            c = palette.color(QPalette::Midlight).rgb();
    }
    image.setColorTable(colours);
    return image;
}

QIcon loadIconResource(std::string_view name) {
    return QIcon(findResource(name, ".ICO"));
}

// The palette is read in the constructor, so a bitmap keeps its colours when the application
// palette changes later. QPixmap needs the application object, so none of these classes can be
// created before it.
#define CONTROLS_BITMAP(NAME, RESOURCE) \
    NAME::NAME() : QPixmap(QPixmap::fromImage(loadBitmapResource(RESOURCE, currentPalette()))) {}
#define CONTROLS_ICON(NAME, RESOURCE) \
    NAME::NAME() : QIcon(loadIconResource(RESOURCE)) {}

CONTROLS_BITMAP(BMPABAJO, "BMPAbajo")
CONTROLS_BITMAP(BMPABAJOFINAL, "BMPAbajoFinal")
CONTROLS_BITMAP(BMPARRIBA, "BMPArriba")
CONTROLS_BITMAP(BMPARRIBAINICIO, "BMPArribaInicio")
CONTROLS_BITMAP(BMPBUSCAR, "BMPBuscar")
CONTROLS_BITMAP(BMPCADENA, "BMPCadena")
CONTROLS_BITMAP(BMPCALCULADORA, "BMPCalculadora")
CONTROLS_BITMAP(BMPCAMBIAR, "BMPCambiar")
CONTROLS_BITMAP(BMPCANCELAR, "BMPCancelar")
CONTROLS_BITMAP(BMPCLIENTES, "BMPClientes")
CONTROLS_BITMAP(BMPD, "BMPd")
CONTROLS_BITMAP(BMPEMITIDAS, "BMPEmitidas")
CONTROLS_BITMAP(BMPESCRIBE, "BMPEscribe")
CONTROLS_BITMAP(BMPEURO, "BMPEuro")
CONTROLS_BITMAP(BMPEXTRAS, "BMPExtras")
CONTROLS_BITMAP(BMPGIRO, "BMPGiro")
CONTROLS_BITMAP(BMPIMPRESORA, "BMPImpresora")
CONTROLS_BITMAP(BMPINFO, "BMPInfo")
CONTROLS_BITMAP(BMPINSERTAR, "BMPInsertar")
CONTROLS_BITMAP(BMPINTERROGANTE, "BMPInterrogante")
CONTROLS_BITMAP(BMPMAS, "BMPMas")
CONTROLS_BITMAP(BMPMASPQ, "BMPMASPQ")
CONTROLS_BITMAP(BMPMENOS, "BMPMenos")
CONTROLS_BITMAP(BMPNUEVO, "BMPNuevo")
CONTROLS_BITMAP(BMPORIAPAISADO, "BMPOriApaisado")
CONTROLS_BITMAP(BMPORINORMAL, "BMPOriNormal")
CONTROLS_BITMAP(BMPPANTALLA, "BMPPantalla")
CONTROLS_BITMAP(BMPPELIGRO, "BMPPeligro")
CONTROLS_BITMAP(BMPPROVEEDORES, "BMPProveedores")
CONTROLS_BITMAP(BMPRECIBIDAS, "BMPRecibidas")
CONTROLS_BITMAP(BMPREGANTERIOR, "BMPRegAnterior")
CONTROLS_BITMAP(BMPREGPRIMERO, "BMPRegPrimero")
CONTROLS_BITMAP(BMPREGSIGUIENTE, "BMPRegSiguiente")
CONTROLS_BITMAP(BMPREGULTIMO, "BMPRegUltimo")
CONTROLS_BITMAP(BMPTOOLIMPRIMIR, "BMPToolImprimir")
CONTROLS_BITMAP(BMPTOOLTERMINAR, "BMPToolTerminar")
CONTROLS_BITMAP(BMPUNOMAS, "BMPUnoMas")
CONTROLS_BITMAP(BMPUNOMENOS, "BMPUnoMenos")

CONTROLS_ICON(ICOCALC, "ICOCALC")
CONTROLS_ICON(ICOCALCPEQUE, "ICOCALCPEQUE")
CONTROLS_ICON(ICOIMPRE, "ICOIMPRE")
CONTROLS_ICON(ICOLIBRETA, "ICOLibreta")
CONTROLS_ICON(QUBV, "QUBV")

}  // namespace controls
