#pragma once
// The typed-array emulation for engines without the typed-array C interface. It is built
// from the script's own typed-array constructors and one native function:
// - every prototype of the ten constructors below carries its kind under
//   "__ejTypedArrayType", so each typed array and ArrayBuffer has a kind;
// - reading copies four bytes per script value: a whole Int32Array view is handed to one
//   native call (the append function) through Function.prototype.apply, in chunks of
//   16384 elements; writing fills an Int32Array view with one "set". Buffers under 32
//   bytes, and the last bytes of a length that is no multiple of 4, go through a
//   Uint8Array view one element at a time.
// Script exceptions raised on the way are discarded: a view the script refuses to make
// reads or writes nothing.
#include <JavaScriptCore/JavaScript.h>

namespace omsa {

// The emulation's own kind codes (the C interface numbers its kinds differently).
enum _JSTypedArrayType {
    kEJTypeNone = 0,
    kEJInt8Array = 1,
    kEJInt16Array = 2,
    kEJInt32Array = 3,
    kEJUint8Array = 4,
    kEJUint8ClampedArray = 5,
    kEJUint16Array = 6,
    kEJUint32Array = 7,
    kEJFloat32Array = 8,
    kEJFloat64Array = 9,
    kEJArrayBuffer = 10,
};

// The global constructor of each code; index 0 has none.
extern const char* const ConstructorNames[11];

// Prepares a new context: the kind tags, the append function and the state object
// "__ejTypedArrayState". Called right after the context is made, when the C interface
// is not used.
void JSContextPrepareTypedArrayAPI(JSContextRef ctx);

// A new zero-filled typed array of kind code with count elements (for code 10 an
// ArrayBuffer of count bytes); null for a code outside 1 to 10 or a refused size.
JSObjectRef JSObjectMakeTypedArrayEJ(JSContextRef ctx, int code, int count);
// Copies the bytes of the buffer or typed array into a new array (array new, the caller
// frees it); false for anything else, for an empty one and when no 32-bit view can be
// made over it.
bool JSObjectGetTypedArrayData(JSContextRef ctx, JSObjectRef object, char*& bytes, int& length);
// The same into the caller's destination; false (nothing written) when the byte length
// exceeds capacity.
bool JSObjectGetTypedArrayDataNoAlloc(JSContextRef ctx, JSObjectRef object, char* destination, int capacity);
// Writes length bytes into the buffer or typed array from its first byte.
void JSObjectSetTypedArrayData(JSContextRef ctx, JSObjectRef object, const char* bytes, int length);

// The global object's constructor of code; null outside 1 to 10.
JSObjectRef GetConstructor(JSContextRef ctx, int code);
// The property's value, exceptions discarded (null then).
JSValueRef GetPropertyNamed(JSContextRef ctx, JSObjectRef object, const char* name);
// A view of kind code over the object's bytes: the object itself when it is of that kind,
// new Ctor(buffer, 0, count) over an ArrayBuffer, new Ctor(o.buffer, o.byteOffset, count)
// over a typed array; null when the object has no kind or the script refuses the view.
JSObjectRef GetView(JSContextRef ctx, JSObjectRef object, int code, int count);

// The append function's callback: writes each argument as a 32-bit integer at the read's
// write position and advances it; never past the end of the destination.
JSValueRef AppendDataCallback(JSContextRef ctx, JSObjectRef function, JSObjectRef thisObject, size_t argumentCount,
                              const JSValueRef arguments[], JSValueRef* exception);
// Frees the append state record when the engine collects the state object.
void FinalizeAppendDataCallbackState(JSObjectRef object);

}  // namespace omsa
