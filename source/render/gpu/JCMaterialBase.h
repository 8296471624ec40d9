#pragma once
// What a render group needs of its material to decide batching: a key that is equal for
// draws that may share one GL draw, and the table of the uniforms the material carries.

namespace omsa {

class JCNamedData;

class JCMaterialBase {
public:
    virtual ~JCMaterialBase() = default;
    virtual unsigned int getKey() = 0;
    // Whether the keys of both are equal. A material may answer without hashing when it
    // can tell that the bytes its key hashes are the same.
    virtual bool keyEquals(JCMaterialBase& other) { return getKey() == other.getKey(); }
    virtual JCNamedData* getNamedData() = 0;
};

}  // namespace omsa
