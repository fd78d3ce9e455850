/*
 * Reads a 3MF file into one flat list of transformed triangle corners and a unit name. Two jobs
 * run side by side: readModel has lib3mf load the package and follows its build items, while a
 * second thread unzips the model parts and puts them through Expat. addObject descends from a
 * build item through nested components, combining transforms on the way, and appends the meshes it
 * reaches. read3mf waits for both jobs and settles which message the user gets; the file counts as
 * read only when both succeed.
 */
#include "MeshOutput.h"
#include "model/ReaderProtocol.h"

#include <Model/COM/NMR_DLLInterfaces.h>
#include <expat.h>
#include <zip.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <new>
#include <strings.h>
#include <sys/stat.h>
#include <thread>

using namespace NMR;

namespace {

// lib3mf hands out objects the caller has to release; a Handle does so on each way out of a
// function, early returns and exceptions included.
struct Release
{
    void operator()(PLib3MFBase *p) const { lib3mf_release(p); }
};
using Handle = std::unique_ptr<PLib3MFBase, Release>;

// A 3MF transform as its twelve numbers: x' = x m00 + y m10 + z m20 + m30, and so on.
struct Transform
{
    double m[4][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, 0, 0}};

    static Transform of(const MODELTRANSFORM &t)
    {
        Transform r;
        for (int row = 0; row < 4; ++row)
            for (int column = 0; column < 3; ++column)
                r.m[row][column] = double(t.m_fFields[column][row]);
        return r;
    }
    // This transform, then outer.
    Transform then(const Transform &outer) const
    {
        Transform r;
        for (int row = 0; row < 4; ++row)
            for (int column = 0; column < 3; ++column) {
                // Only the translation row picks up outer's translation. Moving by 1 in x and then
                // scaling by 2 gives m[3][0] = 0 + 1 * 2 = 2, so the origin lands on 2.
                double sum = row == 3 ? outer.m[3][column] : 0.0;
                for (int k = 0; k < 3; ++k)
                    sum += m[row][k] * outer.m[k][column];
                r.m[row][column] = sum;
            }
        return r;
    }
    void apply(const float *p, float *out) const
    {
        for (int column = 0; column < 3; ++column)
            out[column] = float(double(p[0]) * m[0][column] + double(p[1]) * m[1][column] +
                                double(p[2]) * m[2][column] + m[3][column]);
    }
};

// Components may nest, but a file could name objects from one another without end; lib3mf
// refuses cycles, and this bounds the depth of any other tree.
const int maxDepth = 64;

// The library's own text is preferred; fallback stands in when the query fails or the text is null
// or empty.
std::string lastError(PLib3MFBase *instance, const char *fallback)
{
    DWORD code = 0;
    LPCSTR message = nullptr;
    if (lib3mf_getlasterror(instance, &code, &message) == LIB3MF_OK && message && *message)
        return message;
    return fallback;
}

// Works depth first: a mesh is written with the transform gathered so far, and an object made of
// components calls this again for each child. An object reached along two paths is written twice,
// once per placement. On failure out keeps what was appended before.
bool addObject(PLib3MFModelObjectResource *object, const Transform &transform, int depth,
               MeshOutput &out, std::string &error)
{
    // Build items start at depth 0, so 64 levels below them pass and the 65th is refused.
    if (depth > maxDepth) {
        error = "components nest deeper than 64 levels";
        return false;
    }
    BOOL isMesh = false;
    BOOL isComponents = false;
    if (lib3mf_object_ismeshobject(object, &isMesh) != LIB3MF_OK ||
        lib3mf_object_iscomponentsobject(object, &isComponents) != LIB3MF_OK) {
        error = lastError(object, "an object cannot be read");
        return false;
    }
    if (isMesh) {
        DWORD vertexCount = 0;
        DWORD triangleCount = 0;
        if (lib3mf_meshobject_getvertexcount(object, &vertexCount) != LIB3MF_OK ||
            lib3mf_meshobject_gettrianglecount(object, &triangleCount) != LIB3MF_OK) {
            error = lastError(object, "a mesh cannot be read");
            return false;
        }
        std::vector<MODELMESHVERTEX> vertices(vertexCount);
        std::vector<MODELMESHTRIANGLE> triangles(triangleCount);
        DWORD got = 0;
        if ((vertexCount > 0 && lib3mf_meshobject_getvertices(object, vertices.data(), vertexCount,
                                                              &got) != LIB3MF_OK) ||
            (triangleCount > 0 &&
             lib3mf_meshobject_gettriangleindices(object, triangles.data(), triangleCount, &got) !=
                 LIB3MF_OK)) {
            error = lastError(object, "a mesh cannot be read");
            return false;
        }
        const size_t first = out.coordinates.size();
        out.coordinates.resize(first +
                               size_t(triangleCount) * ReaderProtocol::coordinatesPerTriangle);
        // Taken after the resize, which may have moved the storage.
        float *p = out.coordinates.data() + first;
        for (const MODELMESHTRIANGLE &t : triangles)
            for (DWORD index : t.m_nIndices) {
                // Checked before the lookup, because the index comes from the file and vertices
                // holds just vertexCount entries.
                if (index >= vertexCount) {
                    error = "a triangle names a vertex the mesh does not have";
                    return false;
                }
                transform.apply(vertices[index].m_fPosition, p);
                p += 3;
            }
        return true;
    }
    // An object of neither kind adds no triangles and is not an error.
    if (!isComponents)
        return true;
    DWORD count = 0;
    if (lib3mf_componentsobject_getcomponentcount(object, &count) != LIB3MF_OK) {
        error = lastError(object, "the components of an object cannot be read");
        return false;
    }
    for (DWORD i = 0; i < count; ++i) {
        PLib3MFModelComponent *component = nullptr;
        if (lib3mf_componentsobject_getcomponent(object, i, &component) != LIB3MF_OK) {
            error = lastError(object, "a component cannot be read");
            return false;
        }
        Handle componentHandle(component);
        PLib3MFModelObjectResource *child = nullptr;
        MODELTRANSFORM t;
        if (lib3mf_component_getobjectresource(component, &child) != LIB3MF_OK ||
            lib3mf_component_gettransform(component, &t) != LIB3MF_OK) {
            error = lastError(component, "a component cannot be read");
            return false;
        }
        Handle childHandle(child);
        // The component's own transform acts first, then that of everything above it; the other
        // order would misplace nested parts.
        if (!addObject(child, Transform::of(t).then(transform), depth + 1, out, error))
            return false;
    }
    return true;
}

const char *unitName(DWORD unit)
{
    switch (unit) {
    case MODELUNIT_MICROMETER:
        return "micron";
    case MODELUNIT_CENTIMETER:
        return "centimeter";
    case MODELUNIT_INCH:
        return "inch";
    case MODELUNIT_FOOT:
        return "foot";
    case MODELUNIT_METER:
        return "meter";
    // Millimeters themselves and any value without a case of its own.
    default:
        return "millimeter";
    }
}

std::string nameAt(const char *p, const char *end)
{
    const char *first = p;
    // strchr also finds its string's closing zero, so a zero byte ends the name too; end stops a
    // name cut off by the edge of Expat's context.
    while (p < end && !std::strchr(" \t\r\n=/>", *p))
        ++p;
    return std::string(first, p);
}

// Expat stops at an attribute given twice, on the attribute's name; the element's is after the
// '<' before it.
std::string duplicateAttribute(XML_Parser parser)
{
    int offset = 0;
    int size = 0;
    const char *context = XML_GetInputContext(parser, &offset, &size);
    if (!context || offset < 0 || offset >= size)
        return XML_ErrorString(XML_ERROR_DUPLICATE_ATTRIBUTE);
    const char *end = context + size;
    const char *open = context + offset;
    // In a vertex element with two x attributes, offset is at the second x and the walk back stops
    // at the tag's opening bracket, which gives "the vertex element has the attribute x twice".
    // XML allows no bare opening bracket in an attribute value, so the one found is the element's
    // own.
    while (open > context && *open != '<')
        --open;
    if (*open != '<')
        return XML_ErrorString(XML_ERROR_DUPLICATE_ATTRIBUTE);
    return "the " + nameAt(open + 1, end) + " element has the attribute " +
           nameAt(context + offset, end) + " twice";
}

// Where the XML declares a document type, which the 3MF library takes for an element it cannot
// read and names some other fault of.
struct Doctype
{
    // The handler receives only the user data pointer, so the parser travels in it to be asked for
    // the line.
    XML_Parser parser = nullptr;
    long line = 0;
};

void XMLCALL startDoctype(void *data, const XML_Char *, const XML_Char *, const XML_Char *, int)
{
    Doctype &doctype = *static_cast<Doctype *>(data);
    if (doctype.line == 0)
        doctype.line = long(XML_GetCurrentLineNumber(doctype.parser));
}

bool partWellFormed(zip_t *archive, zip_uint64_t index, const char *name, std::string &error,
                    std::string &note)
{
    zip_file_t *part = zip_fopen_index(archive, index, 0);
    if (!part) {
        error = std::string(name) + " cannot be read: " + zip_strerror(archive);
        return false;
    }
    XML_Parser parser = XML_ParserCreate(nullptr);
    if (!parser) {
        zip_fclose(part);
        // The word that stands for running out of memory, the same one read3mf stores when the
        // check throws std::bad_alloc.
        error = "bad_alloc";
        return false;
    }
    Doctype doctype{parser, 0};
    XML_SetUserData(parser, &doctype);
    XML_SetStartDoctypeDeclHandler(parser, startDoctype);
    std::vector<char> block(size_t(1) << 16);
    bool wellFormed = true;
    for (;;) {
        const zip_int64_t n = zip_fread(part, block.data(), block.size());
        if (n < 0) {
            error = std::string(name) + " cannot be read: " + zip_file_strerror(part);
            wellFormed = false;
            break;
        }
        // At the end of the part n is 0 and this is the final call; it has to be made, since only
        // then does Expat report elements left open.
        if (XML_Parse(parser, block.data(), int(n), n == 0) != XML_STATUS_ERROR) {
            if (n == 0)
                break;
            continue;
        }
        const XML_Error code = XML_GetErrorCode(parser);
        // The line number and the context come from the parser's present state, so the message is
        // put together before the parser is freed.
        error = "line " + std::to_string(XML_GetCurrentLineNumber(parser)) + " of " + name + ": " +
                (code == XML_ERROR_DUPLICATE_ATTRIBUTE ? duplicateAttribute(parser)
                                                       : XML_ErrorString(code));
        if (code == XML_ERROR_NO_MEMORY)
            error = "bad_alloc";
        wellFormed = false;
        break;
    }
    // A document type alone does not fail the part; the note is kept to explain a refusal by
    // lib3mf. The first part that has one sets it.
    if (doctype.line > 0 && note.empty())
        note = "line " + std::to_string(doctype.line) + " of " + name +
               " declares a document type, which a 3MF file cannot hold:";
    XML_ParserFree(parser);
    zip_fclose(part);
    return wellFormed;
}

// lib3mf takes XML that is not well-formed, such as an element with an attribute given twice,
// of which it keeps one. Expat refuses such XML, so every model part of the package goes
// through it as well. note says, in words a user knows, what in the package the library may
// refuse with words of its own workings; it ends in a colon where the library's words help.
bool modelPartsWellFormed(const char *fileName, std::string &error, std::string &note)
{
    int code = 0;
    zip_t *archive = zip_open(fileName, ZIP_RDONLY, &code);
    // A package that cannot be opened passes here, which leaves the verdict to lib3mf; an empty
    // file also gets a note.
    if (!archive) {
        struct stat info;
        if (stat(fileName, &info) == 0 && info.st_size == 0)
            note = "it is empty";
        return true;
    }
    bool wellFormed = true;
    const zip_int64_t entries = zip_get_num_entries(archive, 0);
    if (entries == 0)
        note = "it is an empty zip archive, with no 3D model in it";
    for (zip_int64_t i = 0; i < entries && wellFormed; ++i) {
        const char *name = zip_get_name(archive, zip_uint64_t(i), 0);
        const size_t length = name ? std::strlen(name) : 0;
        // The length test keeps name + length - 6 inside the name. Case is ignored, so a part
        // ending in .MODEL is checked too.
        if (length >= 6 && strcasecmp(name + length - 6, ".model") == 0)
            wellFormed = partWellFormed(archive, zip_uint64_t(i), name, error, note);
    }
    zip_discard(archive);
    return wellFormed;
}

bool readModel(const char *fileName, MeshOutput &out, std::string &error);

} // namespace

bool read3mf(const char *fileName, MeshOutput &out, std::string &error)
{
    // The check takes a fraction of lib3mf's time and runs beside it, on a core of its own.
    std::string checkError;
    std::string note;
    bool wellFormed = true;
    // If readModel throws, the destructor still joins the thread, as destroying a joinable
    // std::thread ends the program. check is declared after the variables the thread writes, so
    // the thread has finished before they go.
    struct Joined
    {
        std::thread thread;
        ~Joined()
        {
            if (thread.joinable())
                thread.join();
        }
    } check{std::thread([&] {
        // An exception that leaves a thread's function ends the program, so lack of memory becomes
        // a message here.
        try {
            wellFormed = modelPartsWellFormed(fileName, checkError, note);
        } catch (const std::bad_alloc &) {
            wellFormed = false;
            checkError = "bad_alloc";
        }
    })};
    const bool read = readModel(fileName, out, error);
    // wellFormed, checkError and note belong to the thread until this join; reading them earlier
    // would be a data race.
    check.thread.join();
    // What the library says of a package the check refuses is rarely more than that it
    // cannot be read.
    if (error.find("bad_alloc") != std::string::npos)
        return false;
    // The check's message replaces the library's, even when the library read the file. A note
    // counts only when lib3mf refused: one ending in a colon goes before the library's words, any
    // other, such as "it is empty", replaces them.
    if (!wellFormed)
        error = checkError;
    else if (!read && !note.empty())
        error = note.back() == ':' ? note + ' ' + error : note;
    return read && wellFormed;
}

namespace {

bool readModel(const char *fileName, MeshOutput &out, std::string &error)
{
    PLib3MFModel *model = nullptr;
    if (lib3mf_createmodel(&model) != LIB3MF_OK) {
        error = "the 3MF library cannot start";
        return false;
    }
    // Declared before the other handles, so the model is released last, after the reader and the
    // items obtained from it.
    Handle modelHandle(model);
    PLib3MFModelReader *reader = nullptr;
    if (lib3mf_model_queryreader(model, "3mf", &reader) != LIB3MF_OK) {
        error = lastError(model, "the 3MF library has no reader");
        return false;
    }
    Handle readerHandle(reader);
    if (lib3mf_reader_readfromfileutf8(reader, fileName) != LIB3MF_OK) {
        error = lastError(reader, "it is not a 3MF file");
        return false;
    }
    DWORD unit = MODELUNIT_MILLIMETER;
    if (lib3mf_model_getunit(model, &unit) == LIB3MF_OK)
        out.unit = unitName(unit);

    PLib3MFModelBuildItemIterator *items = nullptr;
    if (lib3mf_model_getbuilditems(model, &items) != LIB3MF_OK) {
        error = lastError(model, "its build items cannot be read");
        return false;
    }
    Handle itemsHandle(items);
    BOOL next = false;
    // Only objects that a build item names, directly or through components, are output. A model
    // without build items succeeds with no coordinates.
    while (lib3mf_builditemiterator_movenext(items, &next) == LIB3MF_OK && next) {
        PLib3MFModelBuildItem *item = nullptr;
        if (lib3mf_builditemiterator_getcurrent(items, &item) != LIB3MF_OK) {
            error = lastError(items, "a build item cannot be read");
            return false;
        }
        Handle itemHandle(item);
        PLib3MFModelObjectResource *object = nullptr;
        MODELTRANSFORM t;
        if (lib3mf_builditem_getobjectresource(item, &object) != LIB3MF_OK ||
            lib3mf_builditem_getobjecttransform(item, &t) != LIB3MF_OK) {
            error = lastError(item, "a build item names no object");
            return false;
        }
        Handle objectHandle(object);
        if (!addObject(object, Transform::of(t), 0, out, error))
            return false;
    }
    return true;
}

} // namespace
