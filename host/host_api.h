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

typedef struct EptText_ EptText;             /* a text of Unicode code points */
typedef struct EptPath_ EptPath;             /* a file name: folder part and last component */
typedef struct EptDocument_ EptDocument;     /* a loaded scene */
typedef struct EptObject_ EptObject;         /* an object of a scene */
typedef struct EptNode_ EptNode;             /* an animation node: track, sequence or key */
typedef struct EptParameters_ EptParameters; /* the parameter container of a node */
typedef struct EptBinaryFile_ EptBinaryFile; /* a file read or written value by value */
typedef struct EptFolderList_ EptFolderList; /* a listing of the entries of one folder */
typedef struct EptDialog_ EptDialog;         /* the host side of a dialog */
typedef struct EptResources_ EptResources;   /* the loaded resource files of the module */

/* ---- Codes ------------------------------------------------------------------------------------ */

enum {
    EPT_INTERFACE_VERSION = 7500,       /* the version this header describes */
    EPT_MINIMUM_INTERFACE_VERSION = 7500,

    /* module_main actions and the message ids of action 6 */
    EPT_ACTION_START = 1,
    EPT_ACTION_REGISTER = 2,
    EPT_ACTION_END = 3,
    EPT_ACTION_QUERY = 4,
    EPT_ACTION_MESSAGE = 6,
    EPT_MESSAGE_NONE = 0,
    EPT_MESSAGE_LOAD_RESOURCES = 1,
    EPT_ANSWER_QUERY = 2,               /* the answer to action 4 */
    EPT_ANSWER_UNHANDLED = -1,
    EPT_ANSWER_REFUSED = -3,            /* a start the module cannot accept */

    /* RegisterPlugin */
    EPT_REGISTER_API = 8200,            /* goes ahead of the kind */
    EPT_KIND_COMMAND = 7,
    EPT_KIND_KEY = 19,
    EPT_KIND_SEQUENCE = 20,
    EPT_KIND_TRACK = 21,
    EPT_DESCRIPTION_LIBRARY = 1000467,  /* FindLibrary id of EptDescriptionService */
    EPT_DESCRIPTION_LIBRARY_VERSION = 1,

    /* scene */
    EPT_OBJECT_MESH = 5100,             /* an object that carries a point array */
    EPT_OBJECT_GROUP = 5140,            /* a grouping object */
    EPT_POINT_DATA = 5600,              /* the point data of an object */
    EPT_DOCUMENT_FRAME_RATE = 1001,     /* document value: frames per second */
    EPT_DOCUMENT_PATH = 1012,           /* document value: where the document lives */
    EPT_LOAD_DOCUMENT = 1,              /* LoadDocument flag */
    EPT_INSERT_SEQUENCE = 1,            /* InsertSequence flag */

    /* nodes: messages the host sends to keys and sequences */
    EPT_NODE_MESSAGE_PARAMETER_COMMAND = 18, /* a command on a parameter; see GetMessageParameterId */
    EPT_NODE_MESSAGE_CHECK = 20,             /* the node should check its values */
    EPT_NODE_DESTROY_FREE = 1,               /* destroy entry flag bit: free the object's memory */

    /* commands */
    EPT_COMMAND_ENABLED = 0x40000000,   /* QueryState: the command can run */

    /* dialogs */
    EPT_DIALOG_NON_MODAL = 1,
    EPT_DIALOG_BUILD_LAYOUT = 1,        /* dialog routine messages */
    EPT_DIALOG_FILL_FIELDS = 2,
    EPT_DIALOG_COMMAND = 3,
    EPT_DIALOG_CLOSED = 4,

    /* SelectFile modes */
    EPT_SELECT_LOAD = 0,
    EPT_SELECT_SAVE = 1,
    EPT_SELECT_FOLDER = 2,

    /* OpenBinaryFile */
    EPT_FILE_READ = 1,
    EPT_FILE_WRITE = 2,
    EPT_FILE_REPORT_ERRORS = 2,         /* error-report code: the host reports a failed open */
    EPT_BYTE_ORDER_LITTLE = 1,          /* byte-order code 1: little-endian on every platform */
    EPT_POINT_FILE_TYPE = 0x45505446,   /* four-character type code of point files */
    EPT_POINT_FILE_CREATOR = 0x4550544D /* four-character creator code of point files */
};

/* ---- Plain values ----------------------------------------------------------------------------- */

typedef struct EptPoint {
    float x, y, z;
} EptPoint;

/* A host time: numerator / denominator; zero is 0/1. */
typedef struct EptTime {
    float numerator;
    float denominator;
} EptTime;

/* ---- Registration records --------------------------------------------------------------------- */
/*
 * A record is an array of pointer-sized slots, all zero except those below; slot k stands where byte
 * 4k stands in the 4-byte layout. RegisterPlugin receives sizeof the record, and the host refuses a
 * record whose size does not fit its kind.
 */

enum {
    EPT_COMMAND_RECORD_SLOTS = 48,
    EPT_COMMAND_SLOT_INFO = 0,          /* information word: 0 */
    EPT_COMMAND_SLOT_DESTROY = 1,       /* EptDestroyEntry */
    EPT_COMMAND_SLOT_OBJECT = 8,        /* the command object */
    EPT_COMMAND_SLOT_SECOND_TEXT = 16,  /* const EptText*: empty for every command */
    EPT_COMMAND_SLOT_ZERO = 17,         /* 0 */
    EPT_COMMAND_SLOT_RUN = 18,          /* EptCommandRunEntry */
    EPT_COMMAND_SLOT_QUERY_STATE = 19,  /* EptCommandQueryStateEntry */
    EPT_COMMAND_SLOT_RESTORE = 20,      /* EptCommandRestoreEntry */
    EPT_COMMAND_SLOT_FOURTH = 21,       /* EptCommandFourthEntry */

    EPT_NODE_RECORD_SLOTS = 72,
    EPT_NODE_SLOT_INFO = 0,             /* information word: 0 */
    EPT_NODE_SLOT_DESTROY = 1,          /* EptDestroyEntry */
    EPT_NODE_SLOT_HAS_PARAMETERS = 8,   /* 1 for keys and sequences, 0 for tracks */
    EPT_NODE_SLOT_ALLOCATOR = 13,       /* EptNodeAllocator */
    EPT_NODE_SLOT_OPERATIONS = 14,      /* 13 entries: operations 1, 2, 3, 4, 6, 5, 8, 7, 10, 11, 13, 12, 9 */
    EPT_NODE_OPERATION_SLOTS = 13,
    EPT_NODE_SLOT_EVALUATE = 40         /* tracks only: EptTrackEvaluateEntry, operation 14 */
};

typedef struct EptCommandRecord {
    uintptr_t slot[EPT_COMMAND_RECORD_SLOTS];
} EptCommandRecord;

typedef struct EptNodeTypeRecord {
    uintptr_t slot[EPT_NODE_RECORD_SLOTS];
} EptNodeTypeRecord;

/* ---- Dispatch entries: the module's routines that the host calls ------------------------------ */

/* Runs the object's destructor; frees its memory when flags has EPT_NODE_DESTROY_FREE. Null: nothing.
 * Commands are always destroyed with EPT_NODE_DESTROY_FREE. */
typedef void (*EptDestroyEntry)(void* object, int32_t flags);

typedef int32_t (*EptCommandRunEntry)(void* command, EptDocument* document);
typedef int32_t (*EptCommandQueryStateEntry)(void* command, EptDocument* document);
typedef int32_t (*EptCommandRestoreEntry)(void* command, void* hostData);
typedef void (*EptCommandFourthEntry)(void* command, intptr_t value);

/* Makes a new object of a node type; null when memory is short. */
typedef void* (*EptNodeAllocator)(void);

/* Node operations 1 to 13, numbered as the host numbers them; operation 0 is the destroy entry. */
typedef int32_t (*EptNodeInitializeEntry)(void* object, EptNode* node);                    /* 1 */
typedef void (*EptNodeOperation2Entry)(void* object, intptr_t a);                           /* 2 */
typedef int32_t (*EptNodeOperation3Entry)(void* object, intptr_t a, intptr_t b, intptr_t c); /* 3 */
typedef int32_t (*EptNodeOperation4Entry)(void* object, intptr_t a, intptr_t b);            /* 4 */
typedef int32_t (*EptNodeMessageEntry)(void* object, EptNode* node, int32_t code, void* data); /* 5 */
typedef int32_t (*EptNodeOperation6Entry)(void* object, intptr_t a, intptr_t b, intptr_t c,
                                          intptr_t d, intptr_t e);                           /* 6 */
typedef void (*EptNodeOperation7Entry)(void* object, intptr_t a, intptr_t b);               /* 7 */
typedef int32_t (*EptNodeOperation8Entry)(void* object, intptr_t a);                        /* 8 */
typedef int32_t (*EptNodeOperation9Entry)(void* object, intptr_t a, intptr_t b, intptr_t c); /* 9 */
typedef int32_t (*EptNodeOperation10Entry)(void* object, intptr_t a, intptr_t b, intptr_t c); /* 10 */
typedef int32_t (*EptNodeOperation11Entry)(void* object, intptr_t a, intptr_t b, intptr_t c,
                                           intptr_t d);                                      /* 11 */
typedef int32_t (*EptNodeOperation12Entry)(void* object, intptr_t a, intptr_t b, intptr_t c,
                                           intptr_t d, intptr_t e);                          /* 12 */
typedef int32_t (*EptNodeOperation13Entry)(void* object, intptr_t a, intptr_t b, intptr_t c,
                                           intptr_t d);                                      /* 13 */

/* Operation 14 of a track: write the points for the evaluated time into the object.
 * x is the weight of the second key; either key may be null. */
typedef int32_t (*EptTrackEvaluateEntry)(void* track, intptr_t unused1, EptDocument* document,
                                         EptObject* object, EptNode* sequence, intptr_t unused5,
                                         intptr_t unused6, intptr_t unused7, float x,
                                         EptNode* firstKey, EptNode* secondKey, intptr_t unused11);

/* The routine through which the host drives a dialog object: message is one of EPT_DIALOG_*, id the
 * control of a command. Answers non-zero when handled. */
typedef int32_t (*EptDialogRoutine)(void* dialogObject, int32_t message, int32_t id, void* data);

/* ---- The module's entry point ----------------------------------------------------------------- */

typedef int32_t (*EptModuleMain)(int32_t action, intptr_t first, intptr_t second, const char* third);
#define EPT_MODULE_ENTRY_NAME "module_main"

/* ---- Libraries found through FindLibrary ------------------------------------------------------ */

typedef struct EptDescriptionService {
    int32_t version; /* EPT_DESCRIPTION_LIBRARY_VERSION */
    /* Registers the parameter description `name` (a resource of `resources`) under id; the host copies
     * the name. Answers non-zero on success, 0 when the description is missing or refused. */
    int32_t (*RegisterDescription)(int32_t id, const char* name, EptResources* resources);
} EptDescriptionService;

/* ---- The interface table ---------------------------------------------------------------------- */

typedef struct EptHostInterface {
    int32_t version; /* read first, before anything else; at least EPT_MINIMUM_INTERFACE_VERSION */

    /* -- Scene: documents and objects -- */
    EptObject* (*GetActiveObject)(EptDocument* document);              /* null when none or no document */
    EptObject* (*GetFirstObject)(EptDocument* document);               /* null when none or no document */
    int32_t (*GetDocumentPath)(EptDocument* document, EptPath* out);   /* value 1012 into out, empty when absent; 0 when no document */
    int32_t (*GetDocumentFrameRate)(EptDocument* document);            /* value 1001; 0 when absent or no document */
    EptDocument* (*LoadDocument)(const EptPath* file, int32_t flags);  /* a new document the caller frees with FreeDocument; null leaves nothing behind */
    void (*FreeDocument)(EptDocument* document);                       /* null ignored */
    int32_t (*GetObjectType)(EptObject* object);                       /* type code; 0 for null */
    int32_t (*IsObjectOfType)(EptObject* object, int32_t type);        /* non-zero when of that type; 0 for null */
    int32_t (*GetObjectName)(EptObject* object, EptText* out);         /* name into out; 0 and out unchanged for null */
    EptObject* (*GetFirstChild)(EptObject* object);                    /* null when none */
    EptObject* (*GetNextSibling)(EptObject* object);                   /* null when none */
    int32_t (*GetPointCount)(EptObject* object, int32_t dataType);     /* points of data type 5600; 0 when none */
    EptPoint* (*GetPointArray)(EptObject* object, int32_t dataType, int32_t flags); /* writable, valid until the object changes; null when none */

    /* -- Scene: parameters and animation nodes -- */
    EptParameters* (*GetNodeParameters)(EptNode* node);                /* the node's container, owned by the host; null when none */
    int32_t (*GetTextParameter)(EptParameters* parameters, int32_t id, EptText* out); /* value into out, empty when absent; 0 for no container */
    int32_t (*SetTextParameter)(EptParameters* parameters, int32_t id, const EptText* value); /* the host copies it; 0 for no container */
    int32_t (*GetMessageParameterId)(void* messageData);               /* first-level parameter id of a message 18; 0 when unknown */
    EptNode* (*GetKeySequence)(EptNode* key);                          /* the sequence holding the key; null when none */
    EptNode* (*AllocateTrack)(int32_t pluginId);                       /* a new track node the caller inserts or frees; null when not registered or no memory */
    EptNode* (*AllocateSequence)(int32_t pluginId);                    /* a new sequence node, as AllocateTrack */
    EptNode* (*AllocateKey)(int32_t pluginId);                         /* a new key node, as AllocateTrack */
    int32_t (*SetSequenceStart)(EptNode* sequence, EptTime time);      /* 0 when not a sequence */
    int32_t (*SetSequenceEnd)(EptNode* sequence, EptTime time);        /* 0 when not a sequence */
    int32_t (*SetKeyTime)(EptNode* key, EptTime time);                 /* 0 when not a key */
    int32_t (*InsertKey)(EptNode* sequence, EptNode* key);             /* the host owns the key after a non-zero answer */
    int32_t (*InsertSequence)(EptNode* track, EptNode* sequence, int32_t flags); /* the host owns the sequence after a non-zero answer */
    int32_t (*InsertTrack)(EptObject* object, EptNode* track);         /* the host owns the track after a non-zero answer */
    void (*FreeNode)(EptNode* node);                                   /* frees a node never inserted, with its children; null ignored */

    /* -- Services: plug-ins and resources -- */
    int32_t (*RegisterPlugin)(int32_t api, int32_t kind, int32_t pluginId, const EptText* name,
                              const void* record, int32_t recordSize); /* the host copies name and record; non-zero when accepted */
    const void* (*FindLibrary)(int32_t libraryId);                     /* a service table owned by the host, valid for the module's life; null when absent */
    EptResources* (*LoadResources)(const EptPath* folder);             /* the caller frees it with FreeResources; null when unreadable */
    void (*FreeResources)(EptResources* resources);                    /* null ignored */
    int32_t (*GetResourceString)(EptResources* resources, int32_t id, EptText* out); /* string into out, empty when absent; 0 when absent */

    /* -- Services: dialogs -- */
    EptDialog* (*CreateDialogHandle)(EptDialogRoutine routine, void* dialogObject); /* the caller destroys it with DestroyDialogHandle; null when no memory */
    void (*DestroyDialogHandle)(EptDialog* dialog);                    /* closes the window first; null ignored */
    int32_t (*OpenDialog)(EptDialog* dialog, int32_t kind, int32_t pluginId, int32_t x, int32_t y,
                          int32_t width, int32_t height);              /* builds and fills the window; non-zero when open */
    int32_t (*RestoreDialog)(EptDialog* dialog, int32_t pluginId, void* hostData); /* reopens from the host's saved layout; the answer is the host's */
    int32_t (*CloseDialog)(EptDialog* dialog);                         /* 0 when it was not open */
    int32_t (*LoadDialogLayout)(EptDialog* dialog, int32_t layoutId, EptResources* resources); /* builds the controls; 0 when missing or incomplete */
    int32_t (*SetDialogText)(EptDialog* dialog, int32_t fieldId, const EptText* text); /* the host copies it; 0 when no such field */
    int32_t (*GetDialogText)(EptDialog* dialog, int32_t fieldId, EptText* out); /* field text into out; 0 and out unchanged when no such field */

    /* -- Services: choosers and file search -- */
    int32_t (*SelectFile)(EptPath* inOut, int32_t fileType, int32_t mode, const EptText* title); /* title may be null; non-zero when confirmed, the choice into inOut; 0 leaves it */
    int32_t (*FileExists)(const EptPath* file);                        /* non-zero when a file is there */
    int32_t (*LocateFile)(const EptPath* documentPath, const EptPath* fileName, EptPath* result); /* non-zero when found, the full path into result; 0 leaves it */

    /* -- Services: folder listings -- */
    EptFolderList* (*OpenFolderList)(void);                            /* the caller frees it with CloseFolderList; null when no memory */
    int32_t (*StartFolderList)(EptFolderList* list, const EptPath* folder); /* entries sorted by name, never "." or ".."; 0 when unreadable (then no entries) */
    int32_t (*NextFolderEntry)(EptFolderList* list);                   /* moves to the next entry; 0 when none is left */
    int32_t (*EntryIsFolder)(EptFolderList* list);                     /* non-zero when the current entry is a folder */
    int32_t (*GetEntryName)(EptFolderList* list, EptPath* out);        /* the current entry's name, without folder, into out; 0 when none */
    void (*CloseFolderList)(EptFolderList* list);                      /* null ignored */

    /* -- Services: binary files -- */
    EptBinaryFile* (*CreateBinaryFile)(void);                          /* the caller frees it with FreeBinaryFile; null when no memory */
    int32_t (*OpenBinaryFile)(EptBinaryFile* file, const EptPath* name, int32_t mode, int32_t errorReport,
                              int32_t byteOrder, int32_t type, int32_t creator); /* mode 2 creates or truncates; non-zero when open */
    int32_t (*ReadInt32)(EptBinaryFile* file, int32_t* out);           /* 0 and out unchanged at the end of the file or on error */
    int32_t (*ReadFloat32)(EptBinaryFile* file, float* out);           /* 0 and out unchanged at the end of the file or on error */
    int32_t (*WriteInt32)(EptBinaryFile* file, int32_t value);         /* 0 when not open for writing or on error */
    int32_t (*WriteFloat32)(EptBinaryFile* file, float value);         /* 0 when not open for writing or on error */
    int32_t (*CloseBinaryFile)(EptBinaryFile* file);                   /* flushes; 0 when a write failed; the file object stays */
    void (*FreeBinaryFile)(EptBinaryFile* file);                       /* closes when open; null ignored */

    /* -- Services: messages and memory -- */
    void (*PrintMessage)(const EptText* text);                         /* one line for the user; the host copies it */
    void (*ShowProgressText)(const EptText* text);                     /* the host copies it */
    void (*ClearProgressText)(void);
    void* (*AllocateMemory)(size_t size, int32_t line, const char* sourceFile); /* the caller frees it with FreeMemory; null when refused */
    void (*FreeMemory)(void* block);                                   /* null ignored */

    /* -- Texts -- */
    EptText* (*TextCreate)(const char* utf8);                          /* a new text from zero-terminated UTF-8 (null: empty); the caller destroys it */
    EptText* (*TextCopy)(const EptText* text);                         /* the caller destroys it */
    void (*TextDestroy)(EptText* text);                                /* null ignored */
    void (*TextAssign)(EptText* out, const EptText* value);            /* out becomes a copy of value */
    void (*TextAppend)(EptText* inOut, const EptText* tail);           /* concatenates */
    int32_t (*TextLength)(const EptText* text);                        /* in characters (code points) */
    uint32_t (*TextCharAt)(const EptText* text, int32_t position);     /* the character; 0 outside the text */
    void (*TextSetCharAt)(EptText* inOut, int32_t position, uint32_t character); /* nothing outside the text */
    int32_t (*TextFindLast)(const EptText* text, const EptText* what, int32_t* outPosition); /* searches from the end; non-zero when found, its position into outPosition */
    EptText* (*TextPart)(const EptText* text, int32_t start, int32_t length); /* clipped to the text; the caller destroys it */
    int32_t (*TextToInt32)(const EptText* text);                       /* optional sign and leading digits; 0 when none; saturates */
    EptText* (*TextFromInt32)(int32_t value);                          /* decimal; the caller destroys it */
    int32_t (*TextToUtf8)(const EptText* text, char* buffer, int32_t bufferSize); /* bytes needed without the zero; writes at most bufferSize - 1 and a zero */
    int32_t (*TextEquals)(const EptText* a, const EptText* b);         /* non-zero when the same characters */

    /* -- Paths -- */
    EptPath* (*PathCreate)(void);                                      /* a new empty path; the caller destroys it */
    EptPath* (*PathFromText)(const EptText* text);                     /* the caller destroys it */
    EptPath* (*PathCopy)(const EptPath* path);                         /* the caller destroys it */
    void (*PathDestroy)(EptPath* path);                                /* null ignored */
    void (*PathAssign)(EptPath* out, const EptPath* value);            /* out becomes a copy of value */
    EptText* (*PathToText)(const EptPath* path);                       /* the caller destroys it */
    int32_t (*PathIsEmpty)(const EptPath* path);                       /* non-zero when empty */
    EptPath* (*PathJoin)(const EptPath* folder, const EptPath* component); /* component as the last part; an empty folder gives the component; the caller destroys it */
    void (*PathSetLastComponent)(EptPath* inOut, const EptPath* component); /* replaces the last component; an empty path becomes the component */
    EptPath* (*PathFolderPart)(const EptPath* path);                   /* all but the last component; the caller destroys it */
    EptPath* (*PathFileNamePart)(const EptPath* path);                 /* the last component; the caller destroys it */
    void (*PathSetSuffix)(EptPath* inOut, const EptText* suffix);      /* replaces the text after the last "." of the file name, or adds "." and suffix */
    void (*PathRemoveSuffix)(EptPath* inOut);                          /* removes the last "." of the file name and what follows */
    int32_t (*PathHasSuffix)(const EptPath* path, const EptText* suffix); /* non-zero when the file name's suffix is exactly suffix */
    int32_t (*PathEquals)(const EptPath* a, const EptPath* b);         /* non-zero when the same, exactly */
} EptHostInterface;

#ifdef __cplusplus
}
#endif

#endif /* EPT_HOST_API_H */
