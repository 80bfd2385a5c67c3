#pragma once
// The windows over sheets and document formats: the sheet list of one document type with its
// copies and the designer (EDICIONFORMATOSHOJA, VFORMATOSHOJA, EDITA1HOJA), the document-format
// editor VEFORMATODOC, and the list of a type's formats VFORM.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "designer/format_rules.h"
#include "formats/document_formats.h"
#include "printing/jprint.h"
#include "windows/widgets/data_dialog.h"
#include "windows/widgets/list.h"
#include "windows/widgets/listview.h"

namespace data {
class JTABLE;
class JTABLA;
}  // namespace data

namespace designer {

// ---- sheets -------------------------------------------------------------------------------

// Designs the sheet the sheet table (registry 24) stands on, or a new one when nRecno is 0,
// and saves it when the designer was closed with saving and the list is editable.
void EDITA1HOJA(QWidget* oOwner, int64_t nRecno, const std::string& cTipo,
                const std::vector<formats::CLAPUFORM>& aDetailFields,
                const std::vector<formats::OfferedVariable>& aVariables, bool lEditable,
                const JPRINT* oJPrint, int32_t nPreformatType);

// The list of the sheets of one document type, with copy, delete and the designer.
class VFORMATOSHOJA : public windows::JDLVRED {
  public:
    VFORMATOSHOJA(QWidget* oOwner, data::JTABLE& oTable);

    VFORMATOSHOJA& SETUP2(const std::string& cTipo, std::vector<formats::CLAPUFORM> aDetailFields,
                          std::vector<formats::OfferedVariable> aVariables, bool lEditable,
                          const JPRINT* oJPrint);
    rt::Value EDITA(int64_t nRecno) override;
    void EDITANUEVA();
    rt::Value OTROS(int nCommand) override;
    void COPIAHOJA();
    void COPIAHOJAOTRA(bool lSameType);
    rt::Value BORRA() override;
    bool BUSCA(const std::string& cText) override;

    int32_t NTIPOPREFORMATO = 0;
    data::JTABLE& table() { return table_; }

  protected:
    void LANZAMENU(const rt::Value& aItems, int nFirst) override;

  private:
    // The list again scoped to its type, in name order.
    void scopeToType();
    data::JTABLE& table_;
    std::string type_;
    std::vector<formats::CLAPUFORM> fields_;
    std::vector<formats::OfferedVariable> variables_;
    bool editable_ = false;
    std::optional<JPRINT> printer_;
};

// The sheet list of type cTipo as a chooser: GR_DATOS holds the chosen sheet's record array.
void EDICIONFORMATOSHOJA(QWidget* oOwner, const std::string& cTipo, bool lEdit, bool lCloseOnly,
                         const std::vector<formats::CLAPUFORM>& aDetailFields,
                         const std::vector<formats::OfferedVariable>& aVariables, bool lEditable,
                         const JPRINT* oJPrint, int32_t nPreformatType);
// The window EDICIONFORMATOSHOJA shows, set up and unshown (the gallery and tests show it).
std::unique_ptr<VFORMATOSHOJA> makeSheetList(
    QWidget* oOwner, const std::string& cTipo, bool lEdit, bool lCloseOnly,
    const std::vector<formats::CLAPUFORM>& aDetailFields,
    const std::vector<formats::OfferedVariable>& aVariables, bool lEditable, const JPRINT* oJPrint,
    int32_t nPreformatType);

// ---- the document-format editor -----------------------------------------------------------

// The document-format editor: the sheets a format prints, how often and on what condition.
class VEFORMATODOC : public windows::JDDWSINRED, public windows::ListViewOwner {
  public:
    explicit VEFORMATODOC(QWidget* oOwner);

    void _DBF2VARIABLES(int32_t nPos, formats::CLFORMATOS& oFormatos);
    void MAS();
    void MENOS();
    void ARRIBA();
    void ABAJO();
    void EDITAHOJAACTUAL();
    void CAMBIACUANTASVECES();
    void CAMBIACONDICION();
    // A double click on column nColumn (from 1) of the list.
    void LISTVIEWMOUSEBUTTONDOUBLECLICK(int nColumn);
    void ESCRIBELV(int32_t nSelect);
    void IMPRESORA();
    void QUITAR();
    void PONNOMBREIMPRESORA();
    void ESCONDECONTROLES();
    std::optional<bool> CONTROLERRORES() override;
    void _GRABADATOS() override;
    int32_t DAMENUMERO(const std::string& cTipo);
    std::string DAMEMEMOLISTA() const;
    void POSTINIT();

    // ListViewOwner: the keypad's plus and minus.
    void MAS(const std::string&) override { MAS(); }
    void MENOS(const std::string&) override { MENOS(); }

    const std::vector<formats::FormatRow>& rows() const { return rows_; }
    bool editable() const { return editable_; }
    windows::JLISTVIEW* LV() const { return list_; }
    const std::optional<JPRINT>& printer() const { return printer_; }
    // The printer entries the format keeps while the printer it names is not installed here.
    const std::optional<PrinterEntries>& keptPrinter() const { return kept_; }
    // The selected row (from 1), 0 for none.
    int32_t selected() const;

  private:
    std::string text(const std::string& name) const;
    bool ticked(const std::string& name) const;
    PrinterEntries printerEntries() const;
    // A change of the selected row, made only where the format may be changed; the list then
    // shows the row the change leaves selected.
    void changeRows(std::optional<int32_t> (*change)(std::vector<formats::FormatRow>&, int32_t));

    formats::CLFORMATOS* formats_ = nullptr;
    std::vector<formats::FormatRow> rows_;
    int32_t number_ = 0;
    bool editable_ = true;
    std::optional<JPRINT> printer_;
    std::optional<PrinterEntries> kept_;
    windows::JLISTVIEW* list_ = nullptr;
};

gui::DialogResource formatEditorResource();

// The editor the format set opens (installed by installEditors).
class FormatEditorDialog : public formats::FormatEditor {
  public:
    void VEFORMATODOC(QWidget* oOwner, int32_t p, formats::CLFORMATOS& oFormats) override;
};

// ---- the list of a type's formats ---------------------------------------------------------

// The list of the formats of one document type, with new, copy, edit and delete.
class VFORM : public windows::JDLVRED {
  public:
    // Over the list table {TIPO, NOMBRE}.
    VFORM(QWidget* oOwner, data::JTABLA& oList);

    VFORM& ACTUALIZADB();
    rt::Value EDITA(int64_t nRecno) override;
    rt::Value BORRA() override;
    rt::Value OTROS(int nCommand) override;
    void EDITANUEVO();
    void COPIAACTUAL(int32_t nSource);
    void EDITAUNO(int32_t nPos, int32_t nSource);

    formats::CLFORMATOS* OFORMATOS = nullptr;

  protected:
    void LANZAMENU(const rt::Value& aItems, int nFirst) override;

  private:
    data::JTABLA& list_;
};

// The list table VFORM works over, and VFORM over it set up for the format set (unshown).
std::unique_ptr<data::JTABLA> makeFormatListTable();
std::unique_ptr<VFORM> makeFormatList(QWidget* oOwner, data::JTABLA& oList,
                                      formats::CLFORMATOS& oFormats);

}  // namespace designer
