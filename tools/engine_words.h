#pragma once
// The table engine's English, for the tools that show it to a person.
#include <string>
#include <string_view>
#include <utility>

// The engine words the damage of an index, and a table another program holds, in English, for
// the developer's log; a person running a tool reads it in Spanish. Longer phrases first, so
// that a phrase inside one is not translated alone.
inline std::string spanish(std::string text) {
    static const std::pair<const char*, const char*> kPhrases[] = {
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
    std::string out;
    for (size_t i = 0; i < text.size();) {
        bool replaced = false;
        for (const auto& [english, translated] : kPhrases) {
            if (text.compare(i, std::string_view(english).size(), english) == 0) {
                out += translated;
                i += std::string_view(english).size();
                replaced = true;
                break;
            }
        }
        if (!replaced) out += text[i++];
    }
    return out;
}
