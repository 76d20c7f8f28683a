/*
 * Keeps a reference count on a QObject as an integer dynamic property. Acquire adds n to the
 * count, and an object without the property starts from 0. Release subtracts n, or deletes the
 * object when the count is at most n. For example, a count of 3 becomes 2 after Release(1), while
 * a count of 1 deletes the object.
 */
#include "ui/layer/GBQCSharedObject.h"

#include <QtCore/QVariant>

char const* const GBQCSharedObject::cPropertyName = "DIRA:Kelvora_GBQCSharedObject_RefCount";

namespace {

// Returns false and leaves 0 when the object is null, the property is absent, or the property is
// not convertible to int.
bool ReadCount(QObject const* object, unsigned int& count) {
    count = 0;
    if (object == nullptr)
        return false;
    QVariant const value = object->property(GBQCSharedObject::cPropertyName);
    bool ok = false;
    int const read = value.toInt(&ok);
    if (!value.isValid() || !ok)
        return false;
    count = static_cast<unsigned int>(read);
    return true;
}

}  // namespace

bool GBQCSharedObject::IsShared(QObject const* object) {
    unsigned int count = 0;
    return ReadCount(object, count) && count != 0;
}

unsigned int GBQCSharedObject::GetRefCount(QObject const* object) {
    unsigned int count = 0;
    ReadCount(object, count);
    return count;
}

void GBQCSharedObject::Acquire(QObject* object, unsigned int n) {
    if (object == nullptr)
        return;
    object->setProperty(cPropertyName, QVariant(GetRefCount(object) + n));
}

void GBQCSharedObject::Release(QObject* object, unsigned int n) {
    if (object == nullptr)
        return;
    unsigned int const count = GetRefCount(object);
    if (count <= n) {
        delete object;
        return;
    }
    object->setProperty(cPropertyName, QVariant(count - n));
}
