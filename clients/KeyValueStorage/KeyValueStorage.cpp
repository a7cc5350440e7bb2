/*
 * Builds a storage from closures that share one suite and one subject. Migration runs before the
 * closures are made, so no read through them precedes it. Each call of make creates its own
 * subject: a write through one storage is not announced on the didUpdate of another, even over the
 * same suite.
 */
#include "clients/KeyValueStorage/KeyValueStorage.h"

#include <cstdio>

#include "clients/Configuration/Constant.h"
#include "platform/foundation/ISO8601DateFormatter.h"
#include "platform/reactive/PassthroughSubject.h"

namespace kestrova {
using foundation::PropertyList;
using foundation::UserDefaults;

namespace {

void migrate(UserDefaults& suite, const std::shared_ptr<UserDefaults>& standard) {
    // Without this check, each start would copy the standard defaults again over newer values in
    // the suite.
    if (suite.boolValue(KeyValueStorage::migrationFlag)) return;
    if (standard) {
        for (const auto& [name, value] : standard->dictionaryRepresentation()) suite.set(value, name);
    }
    // Set after the loop, so a copy cut short is run again next time. It is set without a standard
    // store too, and a later make over the same suite then copies nothing.
    suite.set(PropertyList(true), KeyValueStorage::migrationFlag);
}

}  // namespace

KeyValueStorage KeyValueStorage::live() {
    auto suite = UserDefaults::suite(Constant::appGroupIdentifier);
    if (!suite) {
        std::fprintf(stderr, "kestrova: the shared user defaults cannot be opened; settings will not be kept\n");
        suite = UserDefaults::inMemory();
    }
    return make(std::move(suite), UserDefaults::standard());
}

KeyValueStorage KeyValueStorage::inMemory() { return make(UserDefaults::inMemory(), nullptr); }

KeyValueStorage KeyValueStorage::make(std::shared_ptr<UserDefaults> suite, std::shared_ptr<UserDefaults> standard) {
    reactive::PassthroughSubject<Key> subject;
    migrate(*suite, standard);

    KeyValueStorage storage;
    storage.setValue = [suite, subject](const PropertyList& value, Key key) {
        // Written before the key is sent, so a subscriber that reads the key on didUpdate gets the
        // new value.
        suite->set(value, rawValue(key));
        subject.send(key);
    };
    storage.setBool = [suite, subject](bool value, Key key) {
        suite->set(PropertyList(value), rawValue(key));
        subject.send(key);
    };
    storage.getBool = [suite](Key key) { return suite->boolValue(rawValue(key)); };
    storage.setInt = [suite, subject](std::int64_t value, Key key) {
        suite->set(PropertyList(value), rawValue(key));
        subject.send(key);
    };
    storage.getInt = [suite](Key key) { return suite->integer(rawValue(key)); };
    storage.getString = [suite](Key key) { return suite->string(rawValue(key)); };
    storage.setDate = [suite, subject](foundation::Date date, Key key) {
        suite->set(PropertyList(foundation::ISO8601DateFormatter().string(date)), rawValue(key));
        subject.send(key);
    };
    storage.getDate = [suite](Key key) -> std::optional<foundation::Date> {
        auto text = suite->object(rawValue(key));
        // An entry of another type, such as a number stored under this key by setInt, gives no
        // date.
        if (!text || !text->is<std::string>()) return std::nullopt;
        return foundation::ISO8601DateFormatter().date(*text->get<std::string>());
    };
    // Removals do not send on the subject. The migration flag is not in the table, so it survives
    // and the old defaults are not copied back.
    storage.deleteAll = [suite] {
        for (const auto& entry : kKeyValueStorageKeyCases) suite->removeObject(entry.rawValue);
    };
    storage.delete_ = [suite](Key key) { suite->removeObject(rawValue(key)); };
    storage.dictionnary = [suite](Key key) { return suite->dictionary(rawValue(key)); };
    storage.didUpdate = subject.eraseToAnyPublisher();
    return storage;
}

}  // namespace kestrova
