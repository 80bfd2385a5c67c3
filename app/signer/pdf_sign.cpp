#include "app/signer/pdf_sign.h"

#include <podofo/podofo.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <stdexcept>
#include <vector>

#include "platform/dbf/file_io.h"
#include "platform/os/files.h"
#include "platform/runtime/codepage.h"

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

// The PDFDocEncoding byte of a character, or -1 when that encoding lacks it. It is Latin-1
// but for spacing accents at 0x18 to 0x1F, typographic signs at 0x80 to 0x9E, the euro at 0xA0
// and a few undefined codes.
int pdfDocByte(char32_t c) {
    static constexpr char32_t kAccents[] = {0x02D8, 0x02C7, 0x02C6, 0x02D9,
                                            0x02DD, 0x02DB, 0x02DA, 0x02DC};
    for (size_t k = 0; k < std::size(kAccents); ++k)
        if (kAccents[k] == c) return static_cast<int>(0x18 + k);
    static constexpr char32_t kHigh[] = {
        0x2022, 0x2020, 0x2021, 0x2026, 0x2014, 0x2013, 0x0192, 0x2044, 0x2039, 0x203A, 0x2212,
        0x2030, 0x201E, 0x201C, 0x201D, 0x2018, 0x2019, 0x201A, 0x2122, 0xFB01, 0xFB02, 0x0141,
        0x0152, 0x0160, 0x0178, 0x017D, 0x0131, 0x0142, 0x0153, 0x0161, 0x017E};
    if (c == '\t' || c == '\n' || c == '\r' || (c >= 0x20 && c < 0x7F)) return static_cast<int>(c);
    if (c >= 0xA1 && c <= 0xFF && c != 0xAD) return static_cast<int>(c);
    if (c == 0x20AC) return 0xA0;
    for (size_t k = 0; k < std::size(kHigh); ++k)
        if (kHigh[k] == c) return static_cast<int>(0x80 + k);
    return -1;
}

// A text (CP1252) as PDF wants a text string: PDFDocEncoding when that holds every character,
// else UTF-16BE after its byte-order mark. Read as Windows bytes, a euro would show as a bullet.
PdfString pdfText(const std::string& ansi) {
    std::string doc;
    std::string utf16 = "\xFE\xFF";
    bool fits = true;
    for (const char byte : ansi) {
        const char32_t c = rt::cp::ansiToUnicode(static_cast<unsigned char>(byte));
        const int code = pdfDocByte(c);
        fits = fits && code >= 0;
        doc += static_cast<char>(code);
        utf16 += static_cast<char>(c >> 8);
        utf16 += static_cast<char>(c & 0xFF);
    }
    const std::string& bytes = fits ? doc : utf16;
    return PdfString(bytes.data(), static_cast<pdf_long>(bytes.size()), !fits);
}

// The first of Firma1, Firma2, ... that no field of the form is called yet, so a document
// signed again lists each signature under a name of its own.
std::string freeFieldName(PdfAcroForm& form) {
    std::set<std::string> taken;
    if (const PdfObject* fields = form.GetObject()->GetDictionary().GetKey(PdfName("Fields"))) {
        PdfVecObjects* objects = form.GetObject()->GetOwner();
        const PdfObject* list =
            fields->IsReference() ? objects->GetObject(fields->GetReference()) : fields;
        if (list && list->IsArray())
            for (const PdfObject& item : list->GetArray()) {
                const PdfObject* field =
                    item.IsReference() ? objects->GetObject(item.GetReference()) : &item;
                if (!field || !field->IsDictionary()) continue;
                const PdfObject* name = field->GetDictionary().GetKey(PdfName("T"));
                if (name && name->IsString()) taken.insert(name->GetString().GetStringUtf8());
            }
    }
    for (int k = 1;; ++k)
        if (!taken.count("Firma" + std::to_string(k))) return "Firma" + std::to_string(k);
}

// Writes `bytes` whole over `target` through a file beside it, and only through the file made
// there: the folder may be one others write, who may swap its name for a link meanwhile. The
// pieces go through the engine's file layer, the one place where a disk can be made to fail or
// a process to die at a chosen write.
void replaceWith(const std::string& target, const std::string& bytes) {
    constexpr size_t kPiece = 16 * 1024;
    bool replaced = false;
    try {
        replaced = os::replaceFileThrough(target, [&](int fd) {
            dbf::File out = dbf::File::share(fd, target);
            for (size_t at = 0; at < bytes.size(); at += kPiece)
                out.writeAt(at, bytes.data() + at, std::min(kPiece, bytes.size() - at));
            out.sync();
            return true;
        });
    } catch (const std::exception&) {
        replaced = false;
    }
    if (!replaced) throw std::runtime_error("no se pudo escribir " + target);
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
        // In Unicode, so the font's WinAnsiEncoding gets the euro's own byte.
        const std::string utf8 = rt::cp::ansiToUtf8(line);
        painter.DrawText(2, y, PdfString(reinterpret_cast<const pdf_utf8*>(utf8.c_str())));
        y -= size * 1.2;
    }
    painter.FinishPage();
}

}  // namespace

void signPdf(const std::string& source, const std::string& target, const SignatureInfo& info,
             const CmsSigner& sign) {
    PdfError::EnableDebug(false);
    PdfError::EnableLogging(false);
    // The source is only read and the target replaced whole once signed, so a failure or a kill
    // leaves both as they were, and a document can be signed onto itself.
    const std::optional<std::string> read = os::readRegularFile(source);
    if (!read) throw std::runtime_error("no se puede leer " + source);
    const std::string& original = *read;
    std::string file;
    // The signature's size: what the signer makes of some data, with room to spare.
    const size_t reserve = sign(std::string(64, 'x')).size() + 2048;
    // The signature's place: a run of zeros in Contents and a ByteRange wide enough for any
    // offsets, both filled in once the file is written. They are found in the written bytes,
    // whatever order the dictionary's keys take. PoDoFo's own signing device cannot do this
    // here: it looks for the ByteRange just before Contents, and the dictionary writes its
    // keys sorted, so a ContactInfo lands between them and the device gives up.
    // podofo writes the data between "<" and ">" itself.
    const std::string beacon(2 * reserve, '0');
    const std::string rangeSlot = "[0 9999999999 9999999999 9999999999]";
    try {
        PdfMemDocument doc;
        doc.LoadFromBuffer(original.data(), static_cast<long>(original.size()), true);
        if (doc.GetPageCount() < 1) throw std::runtime_error("el PDF no tiene p\xE1ginas");
        PdfAcroForm* form = doc.GetAcroForm();
        form->GetObject()->GetDictionary().AddKey(PdfName("SigFlags"), PdfObject(pdf_int64(3)));
        form->SetNeedAppearances(false);
        const std::string name = freeFieldName(*form);

        const int pageIndex =
            std::clamp(info.box.visible ? info.box.page : 1, 1, doc.GetPageCount()) - 1;
        PdfPage* page = doc.GetPage(pageIndex);
        const PdfRect rect = info.box.visible
                                 ? PdfRect(info.box.left, info.box.top - info.box.height,
                                           info.box.width, info.box.height)
                                 : PdfRect(0, 0, 0, 0);

        PdfSignatureField field(page, rect, &doc);
        field.SetFieldName(PdfString(name));
        field.SetSignatureDate(PdfDate());
        field.SetSignature(PdfData(beacon.c_str(), beacon.size()));
        field.EnsureSignatureObject();
        PdfDictionary& signature = field.GetSignatureObject()->GetDictionary();
        signature.AddKey(PdfName("ByteRange"), PdfObject(PdfData(rangeSlot.c_str())));
        // podofo's own setters of these texts fail on a fresh field or take the text as
        // PDFDocEncoding: the keys go in directly.
        if (!info.reason.empty()) signature.AddKey(PdfName("Reason"), pdfText(info.reason));
        if (!info.location.empty()) signature.AddKey(PdfName("Location"), pdfText(info.location));
        if (!info.contact.empty()) signature.AddKey(PdfName("ContactInfo"), pdfText(info.contact));
        if (info.box.visible && info.box.width > 0 && info.box.height > 0) {
            PdfXObject look(PdfRect(0, 0, info.box.width, info.box.height), &doc);
            drawAppearance(doc, look, info.box);
            field.SetAppearanceStream(&look);
        }

        PdfRefCountedBuffer buffer;
        PdfOutputDevice output(&buffer);
        doc.WriteUpdate(&output, true);
        output.Flush();
        file.assign(buffer.GetBuffer(), output.GetLength());
    } catch (const PdfError& e) {
        throw std::runtime_error(std::string("el PDF no se pudo leer o escribir (") +
                                 PdfError::ErrorName(e.GetError()) + ")");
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
    replaceWith(target, file);
}

}  // namespace signer
