/*
 * Keeps secrets in the desktop's secret service through libsecret's blocking calls, so the calling
 * thread waits for each answer. Every operation builds a Session from the schema name and key,
 * returns its failure if there is one, and otherwise makes one call with the session's service,
 * schema and attributes. Failures carry a flag that separates a service that could not be reached
 * from a request that failed.
 */
#include "platform/secret_service.h"

#include <libsecret/secret.h>

#include <memory>

namespace qm::platform {
namespace {

constexpr const char* kContentType = "text/plain";

// One deleter for four types, picked by overload; unique_ptr does not call it for a null pointer.
struct Unref {
  void operator()(::SecretService* p) const { g_object_unref(p); }
  void operator()(GHashTable* p) const { g_hash_table_unref(p); }
  void operator()(SecretValue* p) const { secret_value_unref(p); }
  void operator()(GError* p) const { g_error_free(p); }
};
template <typename T>
using Owned = std::unique_ptr<T, Unref>;

// Takes over `error` and frees it on return; null gives "unknown error".
StoreFailure failure_from(GError* error, bool unreachable) {
  const Owned<GError> owned(error);
  return {unreachable, error ? error->message : "unknown error"};
}

// One call's connection to the service, with the attributes of its key.
struct Session {
  Owned<::SecretService> service;
  // Holds a pointer into the schema name, so that string must outlive the session; the callers
  // pass their own member.
  SecretSchema schema;
  Owned<GHashTable> attributes;
  std::optional<StoreFailure> failure;

  Session(const std::string& schema_name, const SecretKey& key) {
    schema = {schema_name.c_str(),
              SECRET_SCHEMA_NONE,
              {{"service", SECRET_SCHEMA_ATTRIBUTE_STRING}, {"account", SECRET_SCHEMA_ATTRIBUTE_STRING}, {nullptr}}};
    GError* error = nullptr;
    // libsecret keeps one service per process; a failed attempt is tried afresh next time.
    service.reset(secret_service_get_sync(SECRET_SERVICE_OPEN_SESSION, nullptr, &error));
    // Attributes stay null on this path, so callers must test `failure` before using the session.
    if (!service) {
      failure = failure_from(error, true);
      return;
    }
    attributes.reset(
        secret_attributes_build(&schema, "service", key.service.c_str(), "account", key.account.c_str(), nullptr));
  }
};

}  // namespace

SecretServiceStore::SecretServiceStore(std::string schema_name) : schema_name_(std::move(schema_name)) {}

StoredSecret SecretServiceStore::lookup(const SecretKey& key) {
  Session session(schema_name_, key);
  if (session.failure) return {std::nullopt, session.failure};
  GError* error = nullptr;
  const Owned<SecretValue> value(
      secret_service_lookup_sync(session.service.get(), &session.schema, session.attributes.get(), nullptr, &error));
  if (error) return {std::nullopt, failure_from(error, false)};
  // No error and no value means nothing is stored under the key: both parts stay empty, which
  // tells it apart from a failure.
  if (!value) return {std::nullopt, std::nullopt};
  gsize length = 0;
  const gchar* bytes = secret_value_get(value.get(), &length);
  // The explicit length keeps any zero bytes inside the secret.
  return {std::string(bytes, length), std::nullopt};
}

std::optional<StoreFailure> SecretServiceStore::store(const SecretKey& key, const std::string& label,
                                                      const std::string& bytes) {
  Session session(schema_name_, key);
  if (session.failure) return session.failure;
  const Owned<SecretValue> value(secret_value_new(bytes.data(), static_cast<gssize>(bytes.size()), kContentType));
  GError* error = nullptr;
  // An item in the default collection with the same attributes is updated, so storing a key twice
  // leaves the later bytes.
  secret_service_store_sync(session.service.get(), &session.schema, session.attributes.get(), SECRET_COLLECTION_DEFAULT,
                            label.c_str(), value.get(), nullptr, &error);
  if (error) return failure_from(error, false);
  return std::nullopt;
}

std::optional<StoreFailure> SecretServiceStore::clear(const SecretKey& key) {
  Session session(schema_name_, key);
  if (session.failure) return session.failure;
  GError* error = nullptr;
  // Answers false without an error when nothing matched: that is success here.
  secret_service_clear_sync(session.service.get(), &session.schema, session.attributes.get(), nullptr, &error);
  if (error) return failure_from(error, false);
  return std::nullopt;
}

}  // namespace qm::platform
