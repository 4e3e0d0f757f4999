/*
 * host_api.h: the contract between the host application and the point-cache module.
 *
 * Both sides compile against this one C header and meet nowhere else. The host loads the module,
 * finds `module_main`, and hands it an `EptHostInterface` with action 1; every operation the module
 * asks of the host goes through that table.
 *
 * Threads: the host calls the module from one thread, one call at a time, and the module calls the
 * host back only from inside such a call. Nothing is thrown across this boundary in either direction.
 *
 * Ownership, said once for the whole table:
 * - "the caller destroys it": the call made a new text or path handle that the caller gives back with
 *   TextDestroy or PathDestroy before it returns.
 * - "the host copies it": a text, path, name or record passed in is read during the call only.
 * - "into out": the host overwrites a handle the caller made and still owns.
 * Every text and path operation accepts null as an empty value; a call that makes a new handle answers
 * null only when the host has no memory left.
 */
#ifndef EPT_HOST_API_H
#define EPT_HOST_API_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* ---- Handles: everything the host owns is opaque to the module ------------------------------ */

/* a text of Unicode code points */
typedef struct EptText_ EptText;
/* a file name: folder part and last component */
typedef struct EptPath_ EptPath;
/* a loaded scene */
typedef struct EptDocument_ EptDocument;
/* an object of a scene */
typedef struct EptObject_ EptObject;
/* an animation node: track, sequence or key */
typedef struct EptNode_ EptNode;
/* the parameter container of a node */
typedef struct EptParameters_ EptParameters;
/* a file read or written value by value, or many values at a time */
typedef struct EptBinaryFile_ EptBinaryFile;
/* a listing of the entries of one folder */
typedef struct EptFolderList_ EptFolderList;
/* the host side of a dialog */
typedef struct EptDialog_ EptDialog;
/* the loaded resource files of the module */
typedef struct EptResources_ EptResources;

/* ---- Codes ------------------------------------------------------------------------------------ */

enum EptInterfaceVersion {
    /* the version this header describes */
    EPT_INTERFACE_VERSION = 7503,
    /* the lowest version a module accepts */
    EPT_MINIMUM_INTERFACE_VERSION = 7500,
    /* the first version whose table has ReadFloat32Array and WriteFloat32Array */
    EPT_BLOCK_FILE_INTERFACE_VERSION = 7501,
    /* the first version whose table has GetFileStamp and BinaryFileBytesLeft */
    EPT_FILE_STAMP_INTERFACE_VERSION = 7502,
    /* the first version whose table has GetBinaryFileStamp and GetPathParameter, and that takes
     * EPT_FILE_REPORT_NOTHING */
    EPT_OPEN_FILE_STAMP_INTERFACE_VERSION = 7503
};

/* The actions of module_main; what each passes is said at EptModuleMain. */
enum EptAction {
    EPT_ACTION_START = 1,
    EPT_ACTION_REGISTER = 2,
    EPT_ACTION_END = 3,
    EPT_ACTION_QUERY = 4,
    EPT_ACTION_MESSAGE = 6
};

/* The answers of module_main. */
enum EptAnswer {
    EPT_ANSWER_SUCCESS = 1,
    /* the answer to action 4 */
    EPT_ANSWER_QUERY = 2,
    /* an action or message the module does not handle, or a message that failed */
    EPT_ANSWER_UNHANDLED = -1,
    /* a start the module cannot accept */
    EPT_ANSWER_REFUSED = -3
};

/* The message ids of action 6. */
enum EptModuleMessage {
    /* nothing to do */
    EPT_MESSAGE_NONE = 0,
    /* load the module's resources from the folder that holds the module file */
    EPT_MESSAGE_LOAD_RESOURCES = 1
};

/* RegisterPlugin and the libraries it may need. */
enum EptRegistration {
    /* goes ahead of the kind */
    EPT_REGISTER_API = 8200,
    /* FindLibrary id of EptDescriptionService */
    EPT_DESCRIPTION_LIBRARY = 1000467,
    EPT_DESCRIPTION_LIBRARY_VERSION = 1
};

/* The kinds of plug-in RegisterPlugin takes. */
enum EptPluginKind { EPT_KIND_COMMAND = 7, EPT_KIND_KEY = 19, EPT_KIND_SEQUENCE = 20, EPT_KIND_TRACK = 21 };

/* Object type codes of GetObjectType and IsObjectOfType. */
enum EptObjectType {
    /* an object that carries a point array */
    EPT_OBJECT_MESH = 5100,
    /* a grouping object */
    EPT_OBJECT_GROUP = 5140
};

/* Data type codes of GetPointCount and GetPointArray. */
enum EptDataType {
    /* the point data of an object */
    EPT_POINT_DATA = 5600
};

/* Document values. */
enum EptDocumentValue {
    /* frames per second */
    EPT_DOCUMENT_FRAME_RATE = 1001,
    /* where the document lives */
    EPT_DOCUMENT_PATH = 1012
};

/* Flags of LoadDocument and InsertSequence. */
enum EptLoadDocumentFlag { EPT_LOAD_DOCUMENT = 1 };
enum EptInsertSequenceFlag { EPT_INSERT_SEQUENCE = 1 };

/* Messages the host sends to keys and sequences through HandleMessage. */
enum EptNodeMessage {
    /* a command on a parameter; see GetMessageParameterId */
    EPT_NODE_MESSAGE_PARAMETER_COMMAND = 18,
    /* the node should check its values */
    EPT_NODE_MESSAGE_CHECK = 20
};

/* Flag bits of the destroy entry. */
enum EptDestroyFlag {
    /* free the object's memory after its destructor */
    EPT_NODE_DESTROY_FREE = 1
};

/* Answers of a command's QueryState; 0 when it cannot run now. */
enum EptCommandState {
    /* the command can run */
    EPT_COMMAND_ENABLED = 0x40000000
};

/* Dialog kinds of OpenDialog. */
enum EptDialogKind { EPT_DIALOG_NON_MODAL = 1 };

/* Messages of a dialog routine. */
enum EptDialogMessage {
    /* load the layout of a window being opened */
    EPT_DIALOG_BUILD_LAYOUT = 1,
    /* put the values into the fields of the open window */
    EPT_DIALOG_FILL_FIELDS = 2,
    /* a control was used; id names it */
    EPT_DIALOG_COMMAND = 3,
    /* the user closed the window */
    EPT_DIALOG_CLOSED = 4
};

/* Chooser modes of SelectFile. */
enum EptChooserMode {
    /* a file to load */
    EPT_SELECT_LOAD = 0,
    /* a file to save; the name passed in is proposed */
    EPT_SELECT_SAVE = 1,
    /* a folder */
    EPT_SELECT_FOLDER = 2
};

/* File modes of OpenBinaryFile. */
enum EptFileMode {
    EPT_FILE_READ = 1,
    /* creates or truncates */
    EPT_FILE_WRITE = 2
};

/* Error-report codes of OpenBinaryFile. */
enum EptErrorReport {
    /* the host reports a failed open */
    EPT_FILE_REPORT_ERRORS = 2,
    /* since 7503: the host keeps a failed open to itself */
    EPT_FILE_REPORT_NOTHING = 0
};

/* Byte orders of OpenBinaryFile. */
enum EptByteOrder {
    /* little-endian on every platform */
    EPT_BYTE_ORDER_LITTLE = 1
};

/* Four-character type and creator codes of OpenBinaryFile. */
enum EptFileCode {
    /* "EPTF", the type of point files */
    EPT_POINT_FILE_TYPE = 0x45505446,
    /* "EPTM", the creator of point files */
    EPT_POINT_FILE_CREATOR = 0x4550544D
};

/* ---- Plain values ----------------------------------------------------------------------------- */

typedef struct EptPoint {
    float x, y, z;
} EptPoint;

/* What the file system tells of one file without reading it. Two equal stamps are the same file,
 * unchanged in between as far as the file system can tell: the same identity (device and inode, after
 * links), size, last change of content and last change of any kind, to the nanosecond where the file
 * system keeps them. */
typedef struct EptFileStamp {
    uint64_t device;
    uint64_t inode;
    int64_t size;
    int64_t modifiedSeconds;
    int64_t modifiedNanoseconds;
    int64_t changedSeconds;
    int64_t changedNanoseconds;
} EptFileStamp;

/* A host time: numerator / denominator; zero is 0/1. */
typedef struct EptTime {
    float numerator;
    float denominator;
} EptTime;

/* ---- Dispatch entries: the module's routines that the host calls ------------------------------ */
/*
 * Every entry receives the object the module registered or the allocator made. Entries whose meaning
 * the host keeps to itself are named for what the module's objects do with them: Ignore does nothing,
 * AnswerOne answers 1, AnswerZero answers 0; the number is the operation's, as the host numbers them.
 */

/* Runs the object's destructor; frees its memory when flags has EPT_NODE_DESTROY_FREE. Null: nothing.
 * Commands are always destroyed with EPT_NODE_DESTROY_FREE. */
typedef void (*EptDestroyEntry)(void* object, int32_t flags);

typedef int32_t (*EptCommandRunEntry)(void* command, EptDocument* document);
typedef int32_t (*EptCommandQueryStateEntry)(void* command, EptDocument* document);
typedef int32_t (*EptCommandRestoreEntry)(void* command, void* hostData);
typedef void (*EptCommandIgnoreValueEntry)(void* command, intptr_t value);

/* Makes a new object of a node type; null when memory is short. */
typedef void* (*EptNodeAllocator)(void);

/* Node operations 1 to 13; operation 0 is the destroy entry. */
typedef int32_t (*EptNodeInitializeEntry)(void* object, EptNode* node);
typedef void (*EptNodeIgnore2Entry)(void* object, intptr_t a);
typedef int32_t (*EptNodeAnswerOne3Entry)(void* object, intptr_t a, intptr_t b, intptr_t c);
typedef int32_t (*EptNodeAnswerOne4Entry)(void* object, intptr_t a, intptr_t b);
typedef int32_t (*EptNodeMessageEntry)(void* object, EptNode* node, int32_t code, void* data);
typedef int32_t (*EptNodeAnswerOne6Entry)(void* object, intptr_t a, intptr_t b, intptr_t c, intptr_t d,
                                          intptr_t e);
typedef void (*EptNodeIgnore7Entry)(void* object, intptr_t a, intptr_t b);
typedef int32_t (*EptNodeAnswerZero8Entry)(void* object, intptr_t a);
typedef int32_t (*EptNodeAnswerZero9Entry)(void* object, intptr_t a, intptr_t b, intptr_t c);
typedef int32_t (*EptNodeAnswerZero10Entry)(void* object, intptr_t a, intptr_t b, intptr_t c);
typedef int32_t (*EptNodeAnswerOne11Entry)(void* object, intptr_t a, intptr_t b, intptr_t c, intptr_t d);
typedef int32_t (*EptNodeAnswerOne12Entry)(void* object, intptr_t a, intptr_t b, intptr_t c, intptr_t d,
                                           intptr_t e);
typedef int32_t (*EptNodeAnswerOne13Entry)(void* object, intptr_t a, intptr_t b, intptr_t c, intptr_t d);

/* Operation 14 of a track: write the points for the evaluated time into the object.
 * x is the weight of the second key; either key may be null. */
typedef int32_t (*EptTrackEvaluateEntry)(void* track, intptr_t unused1, EptDocument* document,
                                         EptObject* object, EptNode* sequence, intptr_t unused5,
                                         intptr_t unused6, intptr_t unused7, float x, EptNode* firstKey,
                                         EptNode* secondKey, intptr_t unused11);

/* The routine through which the host drives a dialog object: message is one of EptDialogMessage, id
 * the control of a command. Answers non-zero when handled. */
typedef int32_t (*EptDialogRoutine)(void* dialogObject, int32_t message, int32_t id, void* data);

/* ---- Registration records --------------------------------------------------------------------- */
/*
 * A record is pointer-sized slots, all zero except the named members; slot k stands where byte 4k
 * stands in the 4-byte layout, and each member's comment gives its slot. The reserved members hold
 * zero. RegisterPlugin receives sizeof the record, and the host refuses a record whose size does not
 * fit its kind.
 */

enum EptRecordLayout { EPT_COMMAND_RECORD_SLOTS = 48, EPT_NODE_RECORD_SLOTS = 72 };

typedef struct EptCommandRecord {
    /* 0: the information word, 0 */
    uintptr_t info;
    /* 1 */
    EptDestroyEntry Destroy;
    uintptr_t reserved2[6];
    /* 8: the command object, handed back to every entry */
    void* object;
    uintptr_t reserved9[7];
    /* 16: a second text of the registration, empty for every command; the host copies it */
    const EptText* secondText;
    /* 17: 0 */
    uintptr_t reserved17;
    /* 18 to 21 */
    EptCommandRunEntry Run;
    EptCommandQueryStateEntry QueryState;
    EptCommandRestoreEntry Restore;
    EptCommandIgnoreValueEntry IgnoreValue;
    uintptr_t reserved22[26];
} EptCommandRecord;

/* The operations of a node type stand in the host's order: 1, 2, 3, 4, 6, 5, 8, 7, 10, 11, 13, 12, 9. */
typedef struct EptNodeTypeRecord {
    /* 0: the information word, 0 */
    uintptr_t info;
    /* 1: operation 0 */
    EptDestroyEntry Destroy;
    uintptr_t reserved2[6];
    /* 8: 1 for keys and sequences, which have parameters; 0 for tracks */
    uintptr_t hasParameters;
    uintptr_t reserved9[4];
    /* 13 */
    EptNodeAllocator Allocate;
    /* 14 to 26: operations 1 to 13 */
    EptNodeInitializeEntry Initialize;
    EptNodeIgnore2Entry Ignore2;
    EptNodeAnswerOne3Entry AnswerOne3;
    EptNodeAnswerOne4Entry AnswerOne4;
    EptNodeAnswerOne6Entry AnswerOne6;
    EptNodeMessageEntry HandleMessage;
    EptNodeAnswerZero8Entry AnswerZero8;
    EptNodeIgnore7Entry Ignore7;
    EptNodeAnswerZero10Entry AnswerZero10;
    EptNodeAnswerOne11Entry AnswerOne11;
    EptNodeAnswerOne13Entry AnswerOne13;
    EptNodeAnswerOne12Entry AnswerOne12;
    EptNodeAnswerZero9Entry AnswerZero9;
    uintptr_t reserved27[13];
    /* 40: tracks only: operation 14; zero for keys and sequences */
    EptTrackEvaluateEntry Evaluate;
    uintptr_t reserved41[31];
} EptNodeTypeRecord;

/* ---- The module's entry point ----------------------------------------------------------------- */
/*
 * What each action passes, and what the module answers:
 * - EPT_ACTION_START: first is the EptHostInterface*, third the module file's path; second is not read.
 *   Answers EPT_ANSWER_SUCCESS, or EPT_ANSWER_REFUSED for a version below the minimum or no path.
 * - EPT_ACTION_REGISTER: nothing; the module registers its plug-ins. Answers EPT_ANSWER_SUCCESS when
 *   all registered or were skipped, 0 at the first failure.
 * - EPT_ACTION_END: nothing. Answers EPT_ANSWER_SUCCESS.
 * - EPT_ACTION_QUERY: nothing. Answers EPT_ANSWER_QUERY.
 * - EPT_ACTION_MESSAGE: first is the EptModuleMessage id, second the message's data (no message reads
 *   it). Answers EPT_ANSWER_SUCCESS when handled, EPT_ANSWER_UNHANDLED otherwise.
 * Any other action passes nothing and is answered EPT_ANSWER_UNHANDLED. Unused parameters are 0 or null.
 */
typedef int32_t (*EptModuleMain)(int32_t action, intptr_t first, intptr_t second, const char* third);
#define EPT_MODULE_ENTRY_NAME "module_main"

/* ---- Libraries found through FindLibrary ------------------------------------------------------ */

typedef struct EptDescriptionService {
    /* EPT_DESCRIPTION_LIBRARY_VERSION */
    int32_t version;
    /* Registers the parameter description `name` (a resource of `resources`) under id; the host copies
     * the name. Answers non-zero on success, 0 when the description is missing or refused. */
    int32_t (*RegisterDescription)(int32_t id, const char* name, EptResources* resources);
} EptDescriptionService;

/* ---- The interface table ---------------------------------------------------------------------- */

typedef struct EptHostInterface {
    /* read first, before anything else; at least EPT_MINIMUM_INTERFACE_VERSION */
    int32_t version;

    /* -- Scene: documents and objects -- */
    /* null when none or no document */
    EptObject* (*GetActiveObject)(EptDocument* document);
    /* null when none or no document */
    EptObject* (*GetFirstObject)(EptDocument* document);
    /* value 1012 into out, empty when absent; 0 when no document */
    int32_t (*GetDocumentPath)(EptDocument* document, EptPath* out);
    /* value 1001; 0 when absent or no document */
    int32_t (*GetDocumentFrameRate)(EptDocument* document);
    /* a new document the caller frees with FreeDocument; null leaves nothing behind */
    EptDocument* (*LoadDocument)(const EptPath* file, int32_t flags);
    /* null ignored */
    void (*FreeDocument)(EptDocument* document);
    /* type code; 0 for null */
    int32_t (*GetObjectType)(EptObject* object);
    /* non-zero when of that type; 0 for null */
    int32_t (*IsObjectOfType)(EptObject* object, int32_t type);
    /* name into out; 0 and out unchanged for null */
    int32_t (*GetObjectName)(EptObject* object, EptText* out);
    /* null when none */
    EptObject* (*GetFirstChild)(EptObject* object);
    /* null when none */
    EptObject* (*GetNextSibling)(EptObject* object);
    /* points of data type 5600; 0 when none */
    int32_t (*GetPointCount)(EptObject* object, int32_t dataType);
    /* writable, valid until the object changes; null when none */
    EptPoint* (*GetPointArray)(EptObject* object, int32_t dataType, int32_t flags);

    /* -- Scene: parameters and animation nodes -- */
    /* the node's container, owned by the host; null when none */
    EptParameters* (*GetNodeParameters)(EptNode* node);
    /* value into out, empty when absent; 0 for no container */
    int32_t (*GetTextParameter)(EptParameters* parameters, int32_t id, EptText* out);
    /* the host copies it; 0 for no container */
    int32_t (*SetTextParameter)(EptParameters* parameters, int32_t id, const EptText* value);
    /* first-level parameter id of a message 18; 0 when unknown */
    int32_t (*GetMessageParameterId)(void* messageData);
    /* the sequence holding the key; null when none */
    EptNode* (*GetKeySequence)(EptNode* key);
    /* a new track node the caller inserts or frees; null when not registered or no memory */
    EptNode* (*AllocateTrack)(int32_t pluginId);
    /* a new sequence node, as AllocateTrack */
    EptNode* (*AllocateSequence)(int32_t pluginId);
    /* a new key node, as AllocateTrack */
    EptNode* (*AllocateKey)(int32_t pluginId);
    /* 0 when not a sequence */
    int32_t (*SetSequenceStart)(EptNode* sequence, EptTime time);
    /* 0 when not a sequence */
    int32_t (*SetSequenceEnd)(EptNode* sequence, EptTime time);
    /* 0 when not a key */
    int32_t (*SetKeyTime)(EptNode* key, EptTime time);
    /* the host owns the key after a non-zero answer */
    int32_t (*InsertKey)(EptNode* sequence, EptNode* key);
    /* the host owns the sequence after a non-zero answer */
    int32_t (*InsertSequence)(EptNode* track, EptNode* sequence, int32_t flags);
    /* the host owns the track after a non-zero answer */
    int32_t (*InsertTrack)(EptObject* object, EptNode* track);
    /* frees a node never inserted, with its children; null ignored */
    void (*FreeNode)(EptNode* node);

    /* -- Services: plug-ins and resources -- */
    /* the host copies name and record; non-zero when accepted */
    int32_t (*RegisterPlugin)(int32_t api, int32_t kind, int32_t pluginId, const EptText* name,
                              const void* record, int32_t recordSize);
    /* a service table owned by the host, valid for the module's life; null when absent */
    const void* (*FindLibrary)(int32_t libraryId);
    /* the caller frees it with FreeResources; null when unreadable */
    EptResources* (*LoadResources)(const EptPath* folder);
    /* null ignored */
    void (*FreeResources)(EptResources* resources);
    /* string into out, empty when absent; 0 when absent */
    int32_t (*GetResourceString)(EptResources* resources, int32_t id, EptText* out);

    /* -- Services: dialogs -- */
    /* the caller destroys it with DestroyDialogHandle; null when no memory */
    EptDialog* (*CreateDialogHandle)(EptDialogRoutine routine, void* dialogObject);
    /* closes the window first; null ignored */
    void (*DestroyDialogHandle)(EptDialog* dialog);
    /* builds and fills the window; non-zero when open */
    int32_t (*OpenDialog)(EptDialog* dialog, int32_t kind, int32_t pluginId, int32_t x, int32_t y,
                          int32_t width, int32_t height);
    /* reopens from the host's saved layout; the answer is the host's */
    int32_t (*RestoreDialog)(EptDialog* dialog, int32_t pluginId, void* hostData);
    /* 0 when it was not open */
    int32_t (*CloseDialog)(EptDialog* dialog);
    /* builds the controls; 0 when missing or without a control it declares it needs */
    int32_t (*LoadDialogLayout)(EptDialog* dialog, int32_t layoutId, EptResources* resources);
    /* the host copies it; 0 when no such field */
    int32_t (*SetDialogText)(EptDialog* dialog, int32_t fieldId, const EptText* text);
    /* field text into out; 0 and out unchanged when no such field */
    int32_t (*GetDialogText)(EptDialog* dialog, int32_t fieldId, EptText* out);

    /* -- Services: choosers and file search -- */
    /* title may be null; non-zero when confirmed, the choice into inOut; 0 leaves it */
    int32_t (*SelectFile)(EptPath* inOut, int32_t fileType, int32_t mode, const EptText* title);
    /* non-zero when a file is there */
    int32_t (*FileExists)(const EptPath* file);
    /* non-zero when found, the full path into result; 0 leaves it */
    int32_t (*LocateFile)(const EptPath* documentPath, const EptPath* fileName, EptPath* result);

    /* -- Services: folder listings -- */
    /* the caller frees it with CloseFolderList; null when no memory */
    EptFolderList* (*OpenFolderList)(void);
    /* entries sorted by name, never "." or ".."; 0 when unreadable (then no entries) */
    int32_t (*StartFolderList)(EptFolderList* list, const EptPath* folder);
    /* moves to the next entry; 0 when none is left */
    int32_t (*NextFolderEntry)(EptFolderList* list);
    /* non-zero when the current entry is a folder */
    int32_t (*EntryIsFolder)(EptFolderList* list);
    /* the current entry's name, without folder, into out; 0 when none */
    int32_t (*GetEntryName)(EptFolderList* list, EptPath* out);
    /* null ignored */
    void (*CloseFolderList)(EptFolderList* list);

    /* -- Services: binary files -- */
    /* the caller frees it with FreeBinaryFile; null when no memory */
    EptBinaryFile* (*CreateBinaryFile)(void);
    /* mode 2 creates or truncates; non-zero when open */
    int32_t (*OpenBinaryFile)(EptBinaryFile* file, const EptPath* name, int32_t mode, int32_t errorReport,
                              int32_t byteOrder, int32_t type, int32_t creator);
    /* 0 and out unchanged at the end of the file or on error */
    int32_t (*ReadInt32)(EptBinaryFile* file, int32_t* out);
    /* 0 and out unchanged at the end of the file or on error */
    int32_t (*ReadFloat32)(EptBinaryFile* file, float* out);
    /* 0 when not open for writing or on error */
    int32_t (*WriteInt32)(EptBinaryFile* file, int32_t value);
    /* 0 when not open for writing or on error */
    int32_t (*WriteFloat32)(EptBinaryFile* file, float value);
    /* flushes; 0 when a write failed; the file object stays */
    int32_t (*CloseBinaryFile)(EptBinaryFile* file);
    /* closes when open; null ignored */
    void (*FreeBinaryFile)(EptBinaryFile* file);

    /* -- Services: messages and memory -- */
    /* one line for the user; the host copies it */
    void (*PrintMessage)(const EptText* text);
    /* the host copies it */
    void (*ShowProgressText)(const EptText* text);
    void (*ClearProgressText)(void);
    /* the caller frees it with FreeMemory; null when refused */
    void* (*AllocateMemory)(size_t size, int32_t line, const char* sourceFile);
    /* null ignored */
    void (*FreeMemory)(void* block);

    /* -- Texts -- */
    /* a new text from zero-terminated UTF-8 (null: empty); the caller destroys it */
    EptText* (*TextCreate)(const char* utf8);
    /* the caller destroys it */
    EptText* (*TextCopy)(const EptText* text);
    /* null ignored */
    void (*TextDestroy)(EptText* text);
    /* out becomes a copy of value */
    void (*TextAssign)(EptText* out, const EptText* value);
    /* concatenates */
    void (*TextAppend)(EptText* inOut, const EptText* tail);
    /* in characters (code points) */
    int32_t (*TextLength)(const EptText* text);
    /* the character; 0 outside the text */
    uint32_t (*TextCharAt)(const EptText* text, int32_t position);
    /* nothing outside the text */
    void (*TextSetCharAt)(EptText* inOut, int32_t position, uint32_t character);
    /* searches from the end; non-zero when found, its position into outPosition */
    int32_t (*TextFindLast)(const EptText* text, const EptText* what, int32_t* outPosition);
    /* clipped to the text; the caller destroys it */
    EptText* (*TextPart)(const EptText* text, int32_t start, int32_t length);
    /* optional sign and leading digits; 0 when none; saturates */
    int32_t (*TextToInt32)(const EptText* text);
    /* decimal; the caller destroys it */
    EptText* (*TextFromInt32)(int32_t value);
    /* bytes needed without the zero; writes at most bufferSize - 1 and a zero */
    int32_t (*TextToUtf8)(const EptText* text, char* buffer, int32_t bufferSize);
    /* non-zero when the same characters */
    int32_t (*TextEquals)(const EptText* a, const EptText* b);

    /* -- Paths -- */
    /* a new empty path; the caller destroys it */
    EptPath* (*PathCreate)(void);
    /* the caller destroys it */
    EptPath* (*PathFromText)(const EptText* text);
    /* the caller destroys it */
    EptPath* (*PathCopy)(const EptPath* path);
    /* null ignored */
    void (*PathDestroy)(EptPath* path);
    /* out becomes a copy of value */
    void (*PathAssign)(EptPath* out, const EptPath* value);
    /* the caller destroys it */
    EptText* (*PathToText)(const EptPath* path);
    /* non-zero when empty */
    int32_t (*PathIsEmpty)(const EptPath* path);
    /* component as the last part; an empty folder gives the component; the caller destroys it */
    EptPath* (*PathJoin)(const EptPath* folder, const EptPath* component);
    /* replaces the last component; an empty path becomes the component */
    void (*PathSetLastComponent)(EptPath* inOut, const EptPath* component);
    /* all but the last component; the caller destroys it */
    EptPath* (*PathFolderPart)(const EptPath* path);
    /* the last component; the caller destroys it */
    EptPath* (*PathFileNamePart)(const EptPath* path);
    /* replaces the text after the last "." of the file name, or adds "." and suffix */
    void (*PathSetSuffix)(EptPath* inOut, const EptText* suffix);
    /* removes the last "." of the file name and what follows */
    void (*PathRemoveSuffix)(EptPath* inOut);
    /* non-zero when the file name's suffix is exactly suffix */
    int32_t (*PathHasSuffix)(const EptPath* path, const EptText* suffix);
    /* non-zero when the same, exactly */
    int32_t (*PathEquals)(const EptPath* a, const EptPath* b);

    /* -- Binary files, many values a call: since 7501; read only from a table of that version -- */
    /* up to count floats into out; answers how many, fewer at the end or on error, the rest of out unchanged
     */
    size_t (*ReadFloat32Array)(EptBinaryFile* file, float* out, size_t count);
    /* count floats; the host copies them; answers how many, fewer when not open for writing or on error */
    size_t (*WriteFloat32Array)(EptBinaryFile* file, const float* values, size_t count);

    /* -- Files, what they are without reading them: since 7502; read only from a table of that version -- */
    /* non-zero when FileExists would be, the file's stamp into out; 0 leaves out unchanged */
    int32_t (*GetFileStamp)(const EptPath* file, EptFileStamp* out);
    /* the bytes from the read position to the end of a file open for reading; -1 when not open for reading */
    int64_t (*BinaryFileBytesLeft)(EptBinaryFile* file);

    /* -- Files and parameters, without a text between: since 7503; only from a table of that version -- */
    /* non-zero for a file open for reading, the stamp of the file opened into out; 0 leaves out unchanged */
    int32_t (*GetBinaryFileStamp)(EptBinaryFile* file, EptFileStamp* out);
    /* value into out as PathFromText of GetTextParameter's would be, empty when absent; 0 for no container */
    int32_t (*GetPathParameter)(EptParameters* parameters, int32_t id, EptPath* out);
} EptHostInterface;

#ifdef __cplusplus
}
#endif

#endif /* EPT_HOST_API_H */
