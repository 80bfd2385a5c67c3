/*
 * Turns an engine message into Spanish by replacing the fragments it knows and leaving the rest as
 * it stands. The text is read once from left to right: at each position the table is tried from
 * the top, the first entry that matches is written out in Spanish and stepped over, and where none
 * matches one byte is copied. Names, numbers and words already in Spanish come through unchanged
 * unless an entry matches inside them. The tools apply it to a caught error's text just before
 * showing it.
 */
#pragma once
// The table engine's English, for the tools that show it to a person.
#include <string>
#include <string_view>
#include <utility>

// The engine words what it finds in a file (not a table, a damaged index, writes a stopped
// program left, a table another program holds) in English, for the developer's log; a person
// running a tool reads it in Spanish. Longer phrases first, so that a phrase inside one is not
// translated alone.
inline std::string spanish(std::string text) {
    // Order matters where one entry begins another: "tag directory key length" stands above "tag
    // directory", and that above "tag ", or the message would start "etiqueta directory". Blanks
    // and punctuation belong to the match, so a translation has to carry the same ones at its
    // ends, as " of " and " de " do. Upper and lower case differ, and word boundaries are not
    // looked at. No entry may be empty: it would match at once and never advance the position.
    static const std::pair<const char*, const char*> kPhrases[] = {
        // A file that is not a table, and why.
        {"not a valid table", "no es una tabla válida"},
        {"file too short for a table header",
         "el fichero es más corto que la cabecera de una tabla"},
        {"dBASE 7 tables are not supported", "las tablas de dBASE 7 no se pueden leer"},
        {"header length too small", "la cabecera es demasiado corta"},
        {"record length is zero", "los registros no tienen longitud"},
        {"header longer than the file", "la cabecera es más larga que el fichero"},
        {"field list overruns the header", "la lista de campos pasa del final de la cabecera"},
        {"overruns the record length", "pasa del final del registro"},
        {"has length 0", "tiene longitud 0"},
        {"table has no fields", "la tabla no tiene campos"},
        {"field ", "campo "},
        // Writes a stopped program left, which the next open for writing finishes or undoes.
        {"a program stopped while it wrote it: the table must be opened to write once to "
         "finish what it left",
         "un programa se interrumpió mientras lo escribía: hay que abrir la tabla una vez para "
         "modificarla y se termina lo que dejó a medias"},
        {"a program stopped while it wrote it, and ",
         "un programa se interrumpió mientras lo escribía, y "},
        {" does not hold what it was writing: the index must be rebuilt",
         " no tiene lo que estaba escribiendo: hay que volver a crear el índice"},
        {" writes past the files it was writing: the index must be rebuilt",
         " escribe fuera de los ficheros que estaba escribiendo: hay que volver a crear el índice"},
        {"holds a write cut short", "tiene una escritura a medias"},
        {"): an open for writing, with no other open of the table, undoes it",
         "): la deshace la próxima vez que se abra para modificarla sin que otro programa la "
         "tenga abierta"},
        {"keeps changing while it is read", "cambia mientras se lee"},
        {": its memo lies in blocks another program has let go (it is changing it, or stopped "
         "halfway)",
         ": su memo está en bloques que otro programa ha dejado (lo está cambiando o se "
         "interrumpió a medias)"},
        {"is locked by another user", "está bloqueado por otro usuario"},
        {"is locked by another work area", "está bloqueado por otra área de trabajo"},
        {", the table has ", ", y la tabla tiene "},
        {"record ", "registro "},
        {" of ", " de "},
        {"cannot open ", "no se puede abrir "},
        {"Permission denied", "permiso denegado"},
        {"No such file or directory", "no existe"},
        {"Is a directory", "es una carpeta"},
        {"read error", "error de lectura"},
        {"is in use by another", "está en uso por otro usuario o programa"},
        {"damaged index", "índice dañado"},
        {"tag directory key length", "longitud de clave del directorio de etiquetas"},
        {"tag directory", "directorio de etiquetas"},
        {"position not on the leaf chain", "posición fuera de la cadena de hojas"},
        {"leaf chain reaches a node", "la cadena de hojas llega a un nodo"},
        {"leaf chain out of order", "la cadena de hojas está desordenada"},
        {"leaf chain loops", "la cadena de hojas da vueltas"},
        {"tree too deep", "árbol demasiado profundo"},
        {"keys out of order", "claves desordenadas"},
        {"keys overlap the entries", "las claves pisan las entradas"},
        {"bad compressed key", "clave comprimida errónea"},
        {"bad leaf entry layout", "formato de entradas de hoja erróneo"},
        {"key count over the page", "más claves de las que caben en la página"},
        {"bad node type", "tipo de nodo erróneo"},
        {"not a leaf", "no es una hoja"},
        {"bad page pointer", "puntero de página erróneo"},
        {"bad header pointer", "puntero de cabecera erróneo"},
        {"bad free page pointer", "puntero de página libre erróneo"},
        {"free page list loops", "la lista de páginas libres da vueltas"},
        {"belongs to two tags", "pertenece a dos etiquetas"},
        {"two tags share a header", "dos etiquetas comparten cabecera"},
        {"shorter than its header", "más corto que su cabecera"},
        {"cannot read its size", "no se puede leer su tamaño"},
        {"cannot be written back", "no se puede volver a escribir"},
        {"cannot open index", "no se puede abrir el índice"},
        {"not a compact compound index", "no es un índice compuesto compacto"},
        {"is not a compact index", "no es un índice compacto"},
        {"holds record", "tiene el registro"},
        {"key length", "longitud de clave"},
        {"cannot read", "no se pueden leer"},
        {"bytes at", "bytes en"},
        {"tag ", "etiqueta "},
        {", page ", ", página "},
        {"page ", "página "},
    };
    // Kept apart from the input, so a translation is never itself searched for phrases.
    std::string out;
    // Each turn moves i itself, by a phrase's length or by one byte. "record 7 of 9" gives
    // "registro ", a copied 7, " de " and a copied 9: "registro 7 de 9".
    for (size_t i = 0; i < text.size();) {
        bool replaced = false;
        for (const auto& [english, translated] : kPhrases) {
            // compare cuts the length to what is left of the text, so a phrase longer than the
            // rest is simply unequal; i is below the size here, so it cannot throw.
            if (text.compare(i, std::string_view(english).size(), english) == 0) {
                out += translated;
                i += std::string_view(english).size();
                replaced = true;
                // i has moved, so the search must restart from the top of the table; going on from
                // here would try only the lower entries at the new position.
                break;
            }
        }
        // A UTF-8 character passes through byte by byte and intact: the English phrases are ASCII,
        // so none can match inside one.
        if (!replaced) out += text[i++];
    }
    return out;
}
