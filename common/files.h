#pragma once
// The suite's file-system routines over Windows-form paths: temporary names, deleting, copying,
// renaming and recycling files, folder trees, attributes, special folders, facts about one file
// and the shape of a BMP picture. None shows a message or throws; failure shows in the result.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

#include "platform/runtime/date.h"
#include "platform/runtime/error.h"

// The temporary folder (the installation root + "tmp\"), set by start-up.
extern std::string GTMP;
// Counters of the two temporary-name routines; they only grow within the process.
extern int32_t GNUMTEMPORALBASE;
extern int32_t GNUMTEMPORAL;
// The user number written into temporary names (NUMUSUARIO of the network layer, 0 while there
// is none); set by start-up when a network layer exists.
extern int32_t gTempUserNumber;

// A free name folder + "T_" + counter + "." + cExt. The name is reserved by creating the file
// empty and exclusively, so two processes sharing the folder never get the same one; when the
// folder does not take the file, the name returned is still one that does not exist. An empty
// folder gives "" and reserves nothing.
std::string FICHEROTEMPORALBASE(std::string_view cDir, std::string_view cExt);
// The same in GTMP with "T" + user number + "_" + counter.
std::string FICHTEMPORAL(std::string_view cExt);
std::string DBFTEMPORAL();

// Deletes the file; when that fails, gives its write permission back and tries once more.
bool BORRAFICHERO(std::string_view cFile);
// Clears the read-only attribute (gives the owner write permission back); true on success.
bool QUITAATRIBUTOS(std::string_view cFile);
// The size of the one ordinary file matching cFile (a name or a pattern); -1 unless exactly one
// matches.
int64_t TAMFICHERO(std::string_view cFile);
// Copies cFrom onto cTo and checks the copy has the source's size; true on success.
bool COPIAFICHERO(std::string_view cFrom, std::string_view cTo);
// Copies silently, replacing what is there; cFrom may be a pattern ("*.dbf") or a folder, cTo a
// folder or a file name.
bool SHCOPY(std::string_view cFrom, std::string_view cTo);
// Renames or moves cFrom to cTo; an existing cTo is never replaced.
bool SHRENAME(std::string_view cFrom, std::string_view cTo);
// Moves a file or folder to the user's trash.
bool FERASEWIN(std::string_view cPath);
// FERASEWIN; on failure clears the read-only attribute and tries once more.
bool BORRAFICHEROWIN(std::string_view cFile);
// Deletes every file of cDir matching "*." + cExt, hidden ones included; true when all went.
bool BORRADIREXT(std::string_view cDir, std::string_view cExt);
// Deletes the folder tree cDir (given without a trailing backslash); folders whose names begin
// with "." are left, and so are the folders above them. True when cDir is gone.
bool BORRADIRECTORIO(std::string_view cDir);
// Recycles the files of the tree, then the folder itself; the result for the folder.
bool BORRADIRECTORIOWIN(std::string_view cDir);
// Clears the read-only attribute of every file under cDir, all levels; true when all cleared.
bool QUITAPROTECCIONDIR(std::string_view cDir);
// True when the folder exists, with or without one trailing backslash.
bool EXISTEDIRECTORIO(std::string_view cDir);
// Creates one folder level; true on success.
bool HAZDIRECTORIO(std::string_view cDir);
// True when the file may not be written, or cannot be found.
bool ESSOLOLECTURA(std::string_view cFile);

// Shell special-folder numbers (CSIDL) the suite asks for.
inline constexpr int CSIDL_DESKTOP = 0x00;
inline constexpr int CSIDL_PERSONAL = 0x05;
inline constexpr int CSIDL_MYMUSIC = 0x0D;
inline constexpr int CSIDL_MYVIDEO = 0x0E;
inline constexpr int CSIDL_DESKTOPDIRECTORY = 0x10;
inline constexpr int CSIDL_FONTS = 0x14;
inline constexpr int CSIDL_TEMPLATES = 0x15;
inline constexpr int CSIDL_APPDATA = 0x1A;
inline constexpr int CSIDL_LOCAL_APPDATA = 0x1C;
inline constexpr int CSIDL_MYPICTURES = 0x27;
inline constexpr int CSIDL_PROFILE = 0x28;
// The folder in Windows form, after the user's XDG settings; "" for a folder this system does
// not have.
std::string GETSPECIALFOLDER(int nFolder);

// Facts about one file, read when constructed.
class DATOSFICHERO {
  public:
    explicit DATOSFICHERO(std::string_view cFile);
    // Reads the facts again for cFile.
    void LEE(std::string_view cFile);

    rt::Date FECHA;          // date of the last change
    uint32_t SIZE = 0;       // bytes
    std::string HORA;        // time of the last change, "hh:mm:ss"
    bool EXISTE = false;     // exactly one ordinary file matched
    std::string EXTENSION;   // after the last ".", upper case
    std::string NOMBRE;      // the name as listed, without folder
    std::string NOMBRESIN;   // the name without its last "." and what follows
    std::string DIRECTORIO;  // the folder part of the path given
};

namespace common {
// What the installation's writers refuse to work in: a folder (Windows form ending in "\") that
// is a symbolic link or another kind of file, or that holds a link, lies elsewhere, and what
// they wrote there would land there. The refusal "CARPETA_AJENA" naming it, or "" when the
// folder is a real one or is not there.
std::string foreignFolderText(const std::string& cFolder);
}  // namespace common

// Width divided by height of a BMP picture; 0 when it cannot be read or is stored top-down.
double PROPORCIONBMP(std::string_view cFile);

// The error object a guarded block's recovery branch receives, for any exception (a run-time
// error's own).
rt::ErrorInfo errorInfoOf(const std::exception& e);

// A guarded block: runs `block`; a run-time error (any exception) inside it abandons the block
// and the result is what `recover` makes of the error object.
template <class Block, class Recover>
auto ERRORHANDLER(Block&& block, Recover&& recover) -> std::invoke_result_t<Block> {
    try {
        return block();
    } catch (const std::exception& e) {
        return recover(errorInfoOf(e));
    }
}
