/* The ABI header on its own, as strict C. */
#include "host/host_api.h"

#include <assert.h>

/* Slot k of a record stands at byte k * sizeof(uintptr_t). */
#define SLOT(k) ((k) * sizeof(uintptr_t))

/* Most lines here pin one member to its slot by name, so swapping two neighbours of the same
   signature, which would still compile, stops the build. In C before C23 the lower-case
   static_assert is a macro from <assert.h>, so that include must stay. */
static_assert(sizeof(EptCommandRecord) == SLOT(EPT_COMMAND_RECORD_SLOTS), "command record");
static_assert(offsetof(EptCommandRecord, info) == SLOT(0), "command info");
static_assert(offsetof(EptCommandRecord, Destroy) == SLOT(1), "command Destroy");
static_assert(offsetof(EptCommandRecord, reserved2) == SLOT(2), "command reserved2");
/* With reserved2 at slot 2, this fixes the reserved run at slots 2 to 7, six slots; a resized
   array would push object off slot 8. */
static_assert(offsetof(EptCommandRecord, object) == SLOT(8), "command object");
static_assert(offsetof(EptCommandRecord, reserved9) == SLOT(9), "command reserved9");
static_assert(offsetof(EptCommandRecord, secondText) == SLOT(16), "command secondText");
static_assert(offsetof(EptCommandRecord, reserved17) == SLOT(17), "command reserved17");
static_assert(offsetof(EptCommandRecord, Run) == SLOT(18), "command Run");
static_assert(offsetof(EptCommandRecord, QueryState) == SLOT(19), "command QueryState");
static_assert(offsetof(EptCommandRecord, Restore) == SLOT(20), "command Restore");
static_assert(offsetof(EptCommandRecord, IgnoreValue) == SLOT(21), "command IgnoreValue");
static_assert(offsetof(EptCommandRecord, reserved22) == SLOT(22), "command reserved22");
/* The last member has no successor to pin its length, so its size is checked instead: 22 + 26 puts
   the record's end at slot 48. The operand of sizeof is not evaluated, so the null pointer is
   never read. */
static_assert(sizeof(((EptCommandRecord*)0)->reserved22) == SLOT(26), "command record end");

static_assert(sizeof(EptNodeTypeRecord) == SLOT(EPT_NODE_RECORD_SLOTS), "node-type record");
static_assert(offsetof(EptNodeTypeRecord, info) == SLOT(0), "node-type info");
static_assert(offsetof(EptNodeTypeRecord, Destroy) == SLOT(1), "node-type Destroy");
static_assert(offsetof(EptNodeTypeRecord, reserved2) == SLOT(2), "node-type reserved2");
static_assert(offsetof(EptNodeTypeRecord, hasParameters) == SLOT(8), "node-type hasParameters");
static_assert(offsetof(EptNodeTypeRecord, reserved9) == SLOT(9), "node-type reserved9");
static_assert(offsetof(EptNodeTypeRecord, Allocate) == SLOT(13), "node-type Allocate");
static_assert(offsetof(EptNodeTypeRecord, Initialize) == SLOT(14), "node-type Initialize");
static_assert(offsetof(EptNodeTypeRecord, Ignore2) == SLOT(15), "node-type Ignore2");
static_assert(offsetof(EptNodeTypeRecord, AnswerOne3) == SLOT(16), "node-type AnswerOne3");
static_assert(offsetof(EptNodeTypeRecord, AnswerOne4) == SLOT(17), "node-type AnswerOne4");
static_assert(offsetof(EptNodeTypeRecord, AnswerOne6) == SLOT(18), "node-type AnswerOne6");
static_assert(offsetof(EptNodeTypeRecord, HandleMessage) == SLOT(19), "node-type HandleMessage");
static_assert(offsetof(EptNodeTypeRecord, AnswerZero8) == SLOT(20), "node-type AnswerZero8");
static_assert(offsetof(EptNodeTypeRecord, Ignore7) == SLOT(21), "node-type Ignore7");
static_assert(offsetof(EptNodeTypeRecord, AnswerZero10) == SLOT(22), "node-type AnswerZero10");
static_assert(offsetof(EptNodeTypeRecord, AnswerOne11) == SLOT(23), "node-type AnswerOne11");
/* The digits in the member names are not slot numbers: AnswerOne13 stands before AnswerOne12, and
   AnswerZero9 follows both. Sorting the members by name would break the layout. */
static_assert(offsetof(EptNodeTypeRecord, AnswerOne13) == SLOT(24), "node-type AnswerOne13");
static_assert(offsetof(EptNodeTypeRecord, AnswerOne12) == SLOT(25), "node-type AnswerOne12");
static_assert(offsetof(EptNodeTypeRecord, AnswerZero9) == SLOT(26), "node-type AnswerZero9");
static_assert(offsetof(EptNodeTypeRecord, reserved27) == SLOT(27), "node-type reserved27");
/* Evaluate stands apart from the other calls, behind the reserved slots 27 to 39. */
static_assert(offsetof(EptNodeTypeRecord, Evaluate) == SLOT(40), "node-type Evaluate");
static_assert(offsetof(EptNodeTypeRecord, reserved41) == SLOT(41), "node-type reserved41");
/* 41 + 31 puts the end of this record at slot 72. */
static_assert(sizeof(((EptNodeTypeRecord*)0)->reserved41) == SLOT(31), "node-type record end");

/* CheckEntry reads the version before it hands the table on, so that word must be found without
   relying on the rest of the layout. */
static_assert(offsetof(EptHostInterface, version) == 0, "the version is the first word of the table");
/* No padding is allowed, so an array of points is one unbroken run of floats. */
static_assert(sizeof(EptPoint) == 3 * sizeof(float), "points are three floats");

/* A separate prototype keeps compilers quiet that warn about external functions defined without
   one. */
int32_t CheckEntry(EptModuleMain entry, const EptHostInterface* table);
int32_t CheckEntry(EptModuleMain entry, const EptHostInterface* table) {
    /* A table older than the minimum gives 0 without entry being called. Otherwise the table's
       address travels as an integer argument and the entry's own answer is returned. */
    return table->version >= EPT_MINIMUM_INTERFACE_VERSION ? entry(EPT_ACTION_START, (intptr_t)table, 0, "")
                                                           : 0;
}
