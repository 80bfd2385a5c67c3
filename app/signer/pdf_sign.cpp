#include "app/signer/pdf_sign.h"

#include <podofo/podofo.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <vector>

namespace signer {

namespace {

using namespace PoDoFo;

std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    size_t start = 0;
    for (;;) {
        const size_t dot = text.find('\xB7', start);
        out.push_back(text.substr(start, dot == std::string::npos ? dot : dot - start));
        if (dot == std::string::npos) return out;
        start = dot + 1;
    }
}

// The box's look: a thin frame and the text lines from the top, the font made to fit.
void drawAppearance(PdfMemDocument& doc, PdfXObject& look, const SignatureBox& box) {
    PdfPainter painter;
    painter.SetPage(&look);
    painter.SetStrokeWidth(0.5);
    painter.Rectangle(0.25, 0.25, box.width - 0.5, box.height - 0.5);
    painter.Stroke();
    const std::vector<std::string> text = lines(box.text);
    PdfFont* font =
        doc.CreateFont("Helvetica", false, PdfEncodingFactory::GlobalWinAnsiEncodingInstance(),
                       PdfFontCache::eFontCreationFlags_AutoSelectBase14, false);
    const double size =
        std::clamp((box.height - 4) / std::max<size_t>(text.size(), 1) / 1.2, 3.0, 10.0);
    font->SetFontSize(static_cast<float>(size));
    painter.SetFont(font);
    double y = box.height - 2 - size;
    for (const std::string& line : text) {
        painter.DrawText(2, y, PdfString(line.c_str()));
        y -= size * 1.2;
    }
    painter.FinishPage();
}

}  // namespace

void signPdf(const std::string& source, const std::string& target, const SignatureInfo& info,
             const CmsSigner& sign) {
    PdfError::EnableDebug(false);
    PdfError::EnableLogging(false);
    try {
        // The signature's size: what the signer makes of some data, with room to spare.
        const size_t reserve = sign(std::string(64, 'x')).size() + 2048;

        PdfMemDocument doc;
        doc.Load(source.c_str(), true);
        if (doc.GetPageCount() < 1) throw std::runtime_error("el PDF no tiene p\xE1ginas");
        PdfAcroForm* form = doc.GetAcroForm();
        form->GetObject()->GetDictionary().AddKey(PdfName("SigFlags"), PdfObject(pdf_int64(3)));
        form->SetNeedAppearances(false);

        const int pageIndex =
            std::clamp(info.box.visible ? info.box.page : 1, 1, doc.GetPageCount()) - 1;
        PdfPage* page = doc.GetPage(pageIndex);
        const PdfRect rect = info.box.visible
                                 ? PdfRect(info.box.left, info.box.top - info.box.height,
                                           info.box.width, info.box.height)
                                 : PdfRect(0, 0, 0, 0);

        // The signature's place: a run of zeros in Contents and a ByteRange wide enough for any
        // offsets, both filled in once the file is written. They are found in the written bytes,
        // whatever order the dictionary's keys take. PoDoFo's own signing device cannot do this
        // here: it looks for the ByteRange just before Contents, and the dictionary writes its
        // keys sorted, so a ContactInfo lands between them and the device gives up.
        // podofo writes the data between "<" and ">" itself.
        const std::string beacon(2 * reserve, '0');
        const std::string rangeSlot = "[0 9999999999 9999999999 9999999999]";
        PdfSignatureField field(page, rect, &doc);
        field.SetFieldName(PdfString("Firma1"));
        if (!info.reason.empty()) field.SetSignatureReason(PdfString(info.reason.c_str()));
        field.SetSignatureDate(PdfDate());
        field.SetSignature(PdfData(beacon.c_str(), beacon.size()));
        field.EnsureSignatureObject();
        PdfDictionary& signature = field.GetSignatureObject()->GetDictionary();
        signature.AddKey(PdfName("ByteRange"), PdfObject(PdfData(rangeSlot.c_str())));
        // podofo's own setter of the location fails on a fresh field: the key goes in directly.
        if (!info.location.empty())
            signature.AddKey(PdfName("Location"), PdfString(info.location.c_str()));
        if (!info.contact.empty())
            signature.AddKey(PdfName("ContactInfo"), PdfString(info.contact.c_str()));
        if (info.box.visible && info.box.width > 0 && info.box.height > 0) {
            PdfXObject look(PdfRect(0, 0, info.box.width, info.box.height), &doc);
            drawAppearance(doc, look, info.box);
            field.SetAppearanceStream(&look);
        }

        std::filesystem::copy_file(source, target,
                                   std::filesystem::copy_options::overwrite_existing);
        {
            PdfOutputDevice output(target.c_str(), false);
            output.Seek(std::filesystem::file_size(target));
            doc.WriteUpdate(&output, false);
            output.Flush();
        }
        std::string file;
        {
            std::ifstream in(target, std::ios::binary);
            file.assign(std::istreambuf_iterator<char>(in), {});
        }
        const size_t zeros = file.rfind(beacon);
        const size_t range = file.rfind(rangeSlot);
        if (zeros == std::string::npos || zeros == 0 || range == std::string::npos ||
            file[zeros - 1] != '<' || file[zeros + beacon.size()] != '>')
            throw std::runtime_error("no se encontr\xF3 el lugar de la firma");
        const size_t a = zeros - 1;
        const size_t b = zeros + beacon.size() + 1;
        std::string ranges = "[0 " + std::to_string(a) + " " + std::to_string(b) + " " +
                             std::to_string(file.size() - b) + "]";
        ranges.resize(rangeSlot.size(), ' ');
        file.replace(range, ranges.size(), ranges);
        const std::string cms = sign(file.substr(0, a) + file.substr(b));
        if (cms.size() > reserve) throw std::runtime_error("la firma no cabe en su sitio");
        static constexpr char kHex[] = "0123456789abcdef";
        for (size_t k = 0; k < cms.size(); ++k) {
            const auto c = static_cast<unsigned char>(cms[k]);
            file[a + 1 + 2 * k] = kHex[c >> 4];
            file[a + 2 + 2 * k] = kHex[c & 0xF];
        }
        std::ofstream out(target, std::ios::binary | std::ios::trunc);
        out << file;
        out.close();
        if (!out) throw std::runtime_error("no se pudo escribir " + target);
    } catch (const PdfError& e) {
        std::error_code ec;
        std::filesystem::remove(target, ec);
        throw std::runtime_error(std::string("el PDF no se pudo leer o escribir (") +
                                 PdfError::ErrorName(e.GetError()) + ")");
    } catch (...) {
        std::error_code ec;
        std::filesystem::remove(target, ec);
        throw;
    }
}

}  // namespace signer
