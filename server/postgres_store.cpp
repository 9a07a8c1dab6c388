/*
 * Keeps backup uploads and editing files in PostgreSQL, running each operation as one
 * pg::Pool::transact body. prepare_schema must succeed first, since the other statements expect
 * the tables its migrations create. Uploads to one space queue on that space's row; save, remove
 * and the lease calls queue on the file's row through lock_file, which also tells whether someone
 * else's lease bars the caller. In the calls that return an outcome, the body fills an answer
 * declared outside it and a fault overrides that outcome afterwards, because only a committed
 * transaction counts. A lease is two columns of the file's own row, judged against the time passed
 * as $1.
 */
#include "postgres_store.h"

#include "folder_edit_store.h"
#include "text.h"

namespace lanxi::server {
namespace {

using pg::Param;
using pg::Rows;
using pg::Session;

/// Each step takes the schema from its version to the next; a step is a list of statements.
const std::vector<std::vector<const char*>> migrations = {
    {
        R"(CREATE TABLE backup_spaces (space text COLLATE "C" PRIMARY KEY))",
        R"(CREATE TABLE backups (
             space text COLLATE "C" NOT NULL REFERENCES backup_spaces,
             version text COLLATE "C" NOT NULL,
             platform text COLLATE "C" NOT NULL,
             name text COLLATE "C" NOT NULL,
             upload_id text COLLATE "C" NOT NULL,
             bytes bigint NOT NULL,
             body bytea NOT NULL,
             PRIMARY KEY (space, version, platform, name),
             UNIQUE (space, version, platform, upload_id)))",
        R"(CREATE TABLE editing_files (
             name text COLLATE "C" PRIMARY KEY,
             content bytea NOT NULL,
             etag text NOT NULL,
             records bigint NOT NULL,
             updated_at timestamptz NOT NULL,
             holder text,
             lease_expires timestamptz))",
        R"(CREATE TABLE editing_recycle (
             id bigserial PRIMARY KEY,
             name text COLLATE "C" NOT NULL,
             deleted_at timestamptz NOT NULL,
             content bytea NOT NULL))",
    },
};

/// Any two instances take this lock while one of them creates or migrates the schema.
constexpr const char* schema_lock = "SELECT pg_advisory_xact_lock(7203114036)";

// Every fault except unavailable becomes failed, Fault::none included, so callers test for none
// before they call it.
StoreOutcome outcome_of(pg::Fault fault) {
  return fault == pg::Fault::unavailable ? StoreOutcome::unavailable : StoreOutcome::failed;
}

// The same mapping for the edit answers' own enum; Fault::none must be ruled out first here too.
EditOutcome edit_outcome_of(pg::Fault fault) {
  return fault == pg::Fault::unavailable ? EditOutcome::unavailable : EditOutcome::failed;
}

/// Milliseconds since 1970 as text, from a timestamp's column (NULL stays NULL).
std::string iso_of_millis(std::string_view millis) {
  // The text must be plain digits, with no sign, fraction or blank: "1500" is built up as 1, 15,
  // 150, 1500 and becomes one and a half seconds past the epoch. LANXI_MILLIS supplies this form.
  std::int64_t value = 0;
  for (const char c : millis) value = value * 10 + (c - '0');
  return iso_utc(std::chrono::system_clock::time_point(std::chrono::milliseconds(value)));
}

// Expects the holder in holder_column and the expiry's milliseconds in the column right after it.
// Only the holder is tested for NULL: the statements either guard both columns with the same
// condition or set both, so a holder that is there comes with an expiry.
std::optional<LeaseView> lease_in(const Rows& rows, int row, int holder_column) {
  if (rows.is_null(row, holder_column)) return std::nullopt;
  return LeaseView{std::string(rows.text(row, holder_column)), iso_of_millis(rows.text(row, holder_column + 1))};
}

}  // namespace

// Reads the stored version under the schema lock, runs the missing steps and records the new
// version in one transaction, so an instance that waited for the lock finds nothing left to
// migrate. A step that fails takes the earlier ones back with it, since PostgreSQL rolls back
// table creation too.
Status prepare_schema(pg::Pool& pool) {
  std::optional<int> newer;
  const auto fault = pool.transact([&](Session& session) {
    // Cleared at the start of the body so that nothing from an earlier run of it could pass for
    // this run's finding.
    newer.reset();
    // Taken before the version table is even created. The lock belongs to the transaction, so it
    // ends by itself at commit or rollback.
    session.exec(schema_lock);
    session.exec("CREATE TABLE IF NOT EXISTS lanxi_schema (version integer NOT NULL)");
    const Rows found = session.exec("SELECT version FROM lanxi_schema");
    int version = found.size() == 0 ? 0 : static_cast<int>(found.number(0, 0));
    // A newer version means the table and its row were there already, so the statements up to here
    // changed nothing, as the message below promises.
    if (version > schema_version) {
      newer = version;
      return;
    }
    if (found.size() == 0) session.exec("INSERT INTO lanxi_schema (version) VALUES (0)");
    // migrations[n] leads from version n to n + 1, so the list needs an entry for each version
    // below schema_version. An empty database starts at 0, runs migrations[0] and stops at 1; one
    // already at 1 runs nothing.
    for (; version < schema_version; ++version) {
      for (const char* statement : migrations[static_cast<size_t>(version)]) session.exec(statement);
    }
    // Has no WHERE because the table holds a single row, put there by the INSERT above when it was
    // empty.
    session.exec("UPDATE lanxi_schema SET version = $1::integer", {Param::number(schema_version)});
  });
  // Checked before the fault: a newer schema ends the body without an error and has a message of
  // its own.
  if (newer) {
    return fail("数据库里的数据结构是第 " + std::to_string(*newer) + " 版，比这个 lanxi-server 认识的第 " +
                std::to_string(schema_version) + " 版新；请换用更新版本的 lanxi-server（数据库没有改动）");
  }
  if (fault != pg::Fault::none) return fail("无法准备数据库：" + pool.last_error());
  return Done{};
}

// Answers a repeated id first, then checks the version and byte limits, and only then inserts and
// rotates. Each refusal returns before a row of backups is written or deleted, so the stored
// uploads stay as they were.
UploadAnswer PostgresBackupStore::store(const BackupPlace& place, const std::string& id, std::string_view body,
                                        const BackupLimits& limits, std::chrono::system_clock::time_point at) {
  UploadAnswer answer;
  const auto fault = m_pool.transact([&](Session& session) {
    const Param space = Param::text(place.space);
    const Param version = Param::text(place.version);
    const Param platform = Param::text(place.platform);
    // The space's row, locked until the end: one upload at a time passes its limits.
    session.exec("INSERT INTO backup_spaces (space) VALUES ($1) ON CONFLICT DO NOTHING", {space});
    // The INSERT does not lock a row that was already there, so this SELECT does. Without it two
    // uploads could both read the old totals and together pass a limit that only one of them fits.
    session.exec("SELECT space FROM backup_spaces WHERE space = $1 FOR UPDATE", {space});
    // Comes before the limits so that a retry of a stored upload gets its name back even when the
    // space is full. An id counts within one space, version and platform, matching the table's
    // UNIQUE constraint.
    const Rows existing =
        session.exec("SELECT name FROM backups WHERE space = $1 AND version = $2 AND platform = $3 AND upload_id = $4",
                     {space, version, platform, Param::text(id)});
    if (existing.size() > 0) {
      answer = {StoreOutcome::done, std::string(existing.text(0, 0))};
      return;
    }
    // Aggregates without GROUP BY give one row even for an empty space, where coalesce turns the
    // NULLs of sum and bool_or into 0 and false. The third column tells whether this version
    // already has uploads.
    const Rows use = session.exec(
        "SELECT count(DISTINCT version), coalesce(sum(bytes), 0), coalesce(bool_or(version = $2), false) "
        "FROM backups WHERE space = $1",
        {space, version});
    // Only a version new to the space can be refused here. With a limit of 2 and two versions
    // stored, a third finds 2 >= 2 and is refused, while uploads to either stored version go on.
    if (use.text(0, 2) != "t" && static_cast<std::uint64_t>(use.number(0, 0)) >= limits.versions) {
      answer = {StoreOutcome::over_versions};
      return;
    }
    // The uploads that this one rotates away free their bytes.
    const Rows freed = session.exec(
        "SELECT coalesce(sum(bytes), 0) FROM (SELECT bytes FROM backups "
        "WHERE space = $1 AND version = $2 AND platform = $3 ORDER BY name DESC OFFSET $4) AS rotated",
        {space, version, platform, Param::number(backups_kept - 1)});
    const auto used = static_cast<std::uint64_t>(use.number(0, 1));
    const auto released = static_cast<std::uint64_t>(freed.number(0, 0));
    // The freed uploads are part of the space's own sum, so the unsigned subtraction cannot wrap.
    // Take 30 kept, 31 stored uploads of 100 bytes and a limit of 3100: a place holding 30 of them
    // skips the newest 29, frees 100 and reaches 3100, which passes; an empty place frees nothing,
    // reaches 3200 and is refused.
    if (used - released + body.size() > limits.space_bytes) {
      answer = {StoreOutcome::over_bytes};
      return;
    }
    const Rows newest = session.exec(
        "SELECT name FROM backups WHERE space = $1 AND version = $2 AND platform = $3 ORDER BY name DESC LIMIT 1",
        {space, version, platform});
    // The newest name is passed along with the time because names carry the order: latest(),
    // names() and the rotation all sort by name, so a new upload has to sort after those already
    // there.
    std::string name = upload_name(at, newest.size() ? newest.text(0, 0) : std::string_view(), id);
    session.exec(
        "INSERT INTO backups (space, version, platform, name, upload_id, bytes, body) "
        "VALUES ($1, $2, $3, $4, $5, $6, $7)",
        {space, version, platform, Param::text(name), Param::text(id),
         Param::number(static_cast<std::int64_t>(body.size())), Param::bytes(body)});
    // Runs after the INSERT so that the new upload counts among the kept ones. With 30 kept and 31
    // rows now in this place, OFFSET 30 leaves just the oldest to delete.
    session.exec(
        "DELETE FROM backups WHERE space = $1 AND version = $2 AND platform = $3 AND name IN "
        "(SELECT name FROM backups WHERE space = $1 AND version = $2 AND platform = $3 ORDER BY name DESC OFFSET $4)",
        {space, version, platform, Param::number(backups_kept)});
    answer = {StoreOutcome::done, std::move(name)};
  });
  if (fault != pg::Fault::none) return {outcome_of(fault)};
  return answer;
}

LatestAnswer PostgresBackupStore::latest(const BackupPlace& place) {
  LatestAnswer answer;
  const auto fault = m_pool.transact([&](Session& session) {
    // Binary results bring the bytea column as its raw bytes; the text format would deliver it
    // escaped, and the body must come back as it was stored.
    const Rows rows = session.exec_binary(
        "SELECT body FROM backups WHERE space = $1 AND version = $2 AND platform = $3 ORDER BY name DESC LIMIT 1",
        {Param::text(place.space), Param::text(place.version), Param::text(place.platform)});
    answer = rows.size() == 0 ? LatestAnswer{StoreOutcome::missing}
                              : LatestAnswer{StoreOutcome::done, std::string(rows.text(0, 0))};
  });
  if (fault != pg::Fault::none) return {outcome_of(fault)};
  return answer;
}

std::vector<std::string> PostgresBackupStore::names(const BackupPlace& place) {
  std::vector<std::string> names;
  m_pool.transact([&](Session& session) {
    names.clear();
    const Rows rows =
        session.exec("SELECT name FROM backups WHERE space = $1 AND version = $2 AND platform = $3 ORDER BY name DESC",
                     {Param::text(place.space), Param::text(place.version), Param::text(place.platform)});
    for (int row = 0; row < rows.size(); ++row) names.emplace_back(rows.text(row, 0));
  });
  return names;
}

std::vector<std::string> PostgresBackupStore::prepare(const TokenSet& tokens, const BackupLimits& limits) {
  std::vector<std::string> spaces;
  m_pool.transact([&](Session& session) {
    spaces.clear();
    // store() inserts a space's row before it checks the limits, so the row alone does not show
    // that the space has uploads; the subquery does.
    const Rows rows = session.exec("SELECT space FROM backup_spaces WHERE space IN (SELECT space FROM backups)");
    for (int row = 0; row < rows.size(); ++row) spaces.emplace_back(rows.text(row, 0));
  });
  return {backup_summary(tokens, limits, spaces, "备份留在数据库里")};
}

bool PostgresBackupStore::insert_as_is(const BackupPlace& place, const std::string& name, std::string_view body) {
  return m_pool.transact([&](Session& session) {
    // The space's row has to exist first, because backups.space references it.
    session.exec("INSERT INTO backup_spaces (space) VALUES ($1) ON CONFLICT DO NOTHING", {Param::text(place.space)});
    // ON CONFLICT without a target covers the primary key and the UNIQUE upload id alike. Skipping
    // a row is no fault, so a repeated call returns true as well. Neither the space limits nor the
    // rotation apply here.
    session.exec(
        "INSERT INTO backups (space, version, platform, name, upload_id, bytes, body) "
        "VALUES ($1, $2, $3, $4, $5, $6, $7) ON CONFLICT DO NOTHING",
        {Param::text(place.space), Param::text(place.version), Param::text(place.platform), Param::text(name),
         Param::text(upload_id_of(name)), Param::number(static_cast<std::int64_t>(body.size())), Param::bytes(body)});
  }) == pg::Fault::none;
}

Param PostgresEditStore::now() const {
  return m_fixed_clock ? Param::text(iso_utc(m_fixed_clock->wall())) : Param::null();
}

// In the statements that read the time, $1 is it: NULL for the database's clock, or a test's fixed time.
#define LANXI_NOW "coalesce($1::timestamptz, statement_timestamp())"
// The cast to text matters for read(), which asks for binary results: a bigint would arrive there
// as eight raw bytes, text as the digits that iso_of_millis parses. floor drops what lies below a
// millisecond, so 1.2345 seconds gives "1234".
#define LANXI_MILLIS(column) "floor(extract(epoch FROM " column ") * 1000)::bigint::text"
/// The holder and expiry of a live lease of someone other than $3, else NULLs.
#define LANXI_BARRING                                       \
  "CASE WHEN lease_expires > " LANXI_NOW                    \
  " AND holder IS DISTINCT FROM $3::text THEN holder END, " \
  "CASE WHEN lease_expires > " LANXI_NOW                    \
  " AND holder IS DISTINCT FROM $3::text THEN " LANXI_MILLIS("lease_expires") " END"
namespace {

/// A file's row, locked until the transaction ends: whether it is there, the live lease
/// of someone other than the caller that bars a change, and the file's etag.
struct LockedFile {
  // When this is false the other two fields stay empty and say nothing about a file.
  bool found = false;
  std::optional<LeaseView> barring;
  std::string etag;
};

// Selects the etag as column 0 and the barring lease as columns 1 and 2. An expired lease, the
// caller's own and none at all come out as NULLs, so barring stays empty for them.
LockedFile lock_file(Session& session, const Param& now, const std::string& name, const std::string& holder) {
  const Rows current = session.exec("SELECT etag, " LANXI_BARRING " FROM editing_files WHERE name = $2 FOR UPDATE",
                                    {now, Param::text(name), Param::text(holder)});
  if (current.size() == 0) return {};
  return {true, lease_in(current, 0, 1), std::string(current.text(0, 0))};
}

/// The answer of a change refused on the locked row, or nothing when the caller may go on.
std::optional<EditAnswer> refusal_of(LockedFile& file) {
  if (!file.found) return EditAnswer{EditOutcome::missing};
  // Moves the lease out of the row's data, hence the non-const reference; file.barring is not to
  // be read afterwards.
  if (file.barring) return EditAnswer{EditOutcome::barred, {}, std::move(file.barring)};
  return std::nullopt;
}

/// Runs `change(session, etag)` in a transaction on the file's locked row, unless the row
/// refuses the caller (no such file, another holder's lease).
template <typename Change>
EditAnswer change_locked_file(pg::Pool& pool, const Param& now, const std::string& name, const std::string& holder,
                              Change change) {
  EditAnswer answer;
  const auto fault = pool.transact([&](Session& session) {
    // The file's row stays locked until the commit: changes of one file run one after another.
    LockedFile file = lock_file(session, now, name, holder);
    if (auto refused = refusal_of(file)) {
      answer = std::move(*refused);
    } else {
      // change gets the same session, so its statements belong to the transaction that holds the
      // row lock, and the etag it receives was read under that lock.
      answer = change(session, file.etag);
    }
  });
  if (fault != pg::Fault::none) return {edit_outcome_of(fault)};
  return answer;
}

}  // namespace

// Like LANXI_BARRING but without the holder test: it shows whoever holds a live lease, the reader
// included, and needs no $3. An expired lease shows as NULLs although the row still has it.
#define LANXI_LIVE                       \
  "CASE WHEN lease_expires > " LANXI_NOW \
  " THEN holder END, "                   \
  "CASE WHEN lease_expires > " LANXI_NOW " THEN " LANXI_MILLIS("lease_expires") " END"

FileList PostgresEditStore::list() {
  FileList answer;
  const auto fault = m_pool.transact([&](Session& session) {
    answer.files.clear();
    const Rows rows = session.exec(
        "SELECT name, records, " LANXI_MILLIS("updated_at") ", " LANXI_LIVE " FROM editing_files ORDER BY name",
        {now()});
    for (int row = 0; row < rows.size(); ++row) {
      // LANXI_LIVE adds two columns, so the lease starts at column 3, after the name, the records
      // and the update time.
      answer.files.push_back({std::string(rows.text(row, 0)), static_cast<size_t>(rows.number(row, 1)),
                              iso_of_millis(rows.text(row, 2)), lease_in(rows, row, 3)});
    }
  });
  if (fault != pg::Fault::none) answer.outcome = outcome_of(fault);
  return answer;
}

EditAnswer PostgresEditStore::create(const std::string& name, std::string_view content, size_t live_records) {
  EditAnswer answer;
  const auto fault = m_pool.transact([&](Session& session) {
    // Relies on the primary key instead of a look beforehand: of two instances creating the same
    // name, one inserts and the other changes 0 rows and answers exists. The new row has no lease,
    // as holder and lease_expires stay NULL.
    const Rows inserted = session.exec(
        "INSERT INTO editing_files (name, content, etag, records, updated_at) "
        "VALUES ($2, $3, $4, $5, " LANXI_NOW ") ON CONFLICT (name) DO NOTHING",
        {now(), Param::text(name), Param::bytes(content), Param::text(etag_of(content)),
         Param::number(static_cast<std::int64_t>(live_records))});
    answer = {inserted.changed() == 1 ? EditOutcome::done : EditOutcome::exists};
  });
  if (fault != pg::Fault::none) return {edit_outcome_of(fault)};
  return answer;
}

FileRead PostgresEditStore::read(const std::string& name) {
  FileRead answer;
  const auto fault = m_pool.transact([&](Session& session) {
    // Each selected column is text or bytea, whose binary form is just its bytes, so rows.text
    // reads them all.
    const Rows rows = session.exec_binary("SELECT content, etag, " LANXI_LIVE " FROM editing_files WHERE name = $2",
                                          {now(), Param::text(name)});
    if (rows.size() == 0) {
      answer = {StoreOutcome::missing};
      return;
    }
    answer = {StoreOutcome::done, std::string(rows.text(0, 0)), std::string(rows.text(0, 1)), lease_in(rows, 0, 2)};
  });
  if (fault != pg::Fault::none) return {outcome_of(fault)};
  return answer;
}

EditAnswer PostgresEditStore::save(const std::string& name, const std::string& holder, const std::string& etag,
                                   std::string_view content, size_t live_records) {
  // Only someone else's live lease stops a save, so a caller without a lease can save while nobody
  // holds one.
  return change_locked_file(
      m_pool, now(), name, holder, [&](Session& session, const std::string& current) -> EditAnswer {
        // The row lock keeps the etag fixed from this comparison to the commit. Of two saves that
        // start from the same etag, the second waits and is then compared with the etag the first
        // one wrote.
        if (current != etag) return {EditOutcome::stale};
        std::string saved = etag_of(content);
        // $3 is the content here, not the holder as in LANXI_BARRING, so that macro cannot be used
        // in this statement. The lease columns are left alone.
        session.exec("UPDATE editing_files SET content = $3, etag = $4, records = $5, updated_at = " LANXI_NOW
                     " WHERE name = $2",
                     {now(), Param::text(name), Param::bytes(content), Param::text(saved),
                      Param::number(static_cast<std::int64_t>(live_records))});
        // The caller has to send this new etag with its next save.
        return {EditOutcome::done, std::move(saved)};
      });
}

EditAnswer PostgresEditStore::remove(const std::string& name, const std::string& holder) {
  return change_locked_file(m_pool, now(), name, holder, [&](Session& session, const std::string&) -> EditAnswer {
    // The copy has to come before the DELETE, which removes its source. Both are in one
    // transaction, so a file cannot vanish without its recycled copy. No etag is compared:
    // whatever content is current gets recycled.
    session.exec(
        "INSERT INTO editing_recycle (name, deleted_at, content) "
        "SELECT name, " LANXI_NOW ", content FROM editing_files WHERE name = $2",
        {now(), Param::text(name)});
    // Numbers its parameters from $1 because it reads no time. The lease goes away with the row.
    session.exec("DELETE FROM editing_files WHERE name = $1", {Param::text(name)});
    return {EditOutcome::done};
  });
}

EditAnswer PostgresEditStore::take_lease(const std::string& name, const std::string& holder) {
  return change_locked_file(m_pool, now(), name, holder, [&](Session& session, const std::string&) -> EditAnswer {
    // Serves for renewal too: the holder's own lease does not bar it, and the expiry is counted
    // afresh from now, so a 60 second lease renewed after 50 seconds runs until second 110.
    // RETURNING hands back the expiry as stored.
    const Rows taken = session.exec(
        "UPDATE editing_files SET holder = $3, lease_expires = " LANXI_NOW
        " + $4::integer * interval '1 second' WHERE name = $2 RETURNING holder, " LANXI_MILLIS("lease_expires"),
        {now(), Param::text(name), Param::text(holder), Param::number(m_lease.count())});
    return {EditOutcome::done, {}, lease_in(taken, 0, 0)};
  });
}

EditAnswer PostgresEditStore::release_lease(const std::string& name, const std::string& holder) {
  EditAnswer answer;
  const auto fault = m_pool.transact([&](Session& session) {
    // Does not go through change_locked_file because a missing file counts as released here
    // instead of answering missing. A file without a live lease ends in done as well.
    LockedFile file = lock_file(session, now(), name, holder);
    if (file.found) {
      if (file.barring) {
        answer = {EditOutcome::barred, {}, std::move(file.barring)};
        return;
      }
      session.exec("UPDATE editing_files SET holder = NULL, lease_expires = NULL WHERE name = $1", {Param::text(name)});
    }
    answer = {EditOutcome::done};
  });
  if (fault != pg::Fault::none) return {edit_outcome_of(fault)};
  return answer;
}

bool PostgresEditStore::insert_file_as_is(const std::string& name, std::string_view content, size_t live_records,
                                          std::chrono::system_clock::time_point updated_at) {
  return m_pool.transact([&](Session& session) {
    // The given time is stored and no clock is read, while the etag is computed from the content
    // as in create and save. A name already there stays as it is, and the call still returns true.
    session.exec(
        "INSERT INTO editing_files (name, content, etag, records, updated_at) "
        "VALUES ($1, $2, $3, $4, $5::timestamptz) ON CONFLICT (name) DO NOTHING",
        {Param::text(name), Param::bytes(content), Param::text(etag_of(content)),
         Param::number(static_cast<std::int64_t>(live_records)), Param::text(iso_utc(updated_at))});
  }) == pg::Fault::none;
}

bool PostgresEditStore::insert_recycled_as_is(const std::string& name, std::chrono::system_clock::time_point deleted_at,
                                              std::string_view content) {
  return m_pool.transact([&](Session& session) {
    // The table's key is its own id, so one name can have several recycled copies and each
    // successful call adds a row.
    session.exec("INSERT INTO editing_recycle (name, deleted_at, content) VALUES ($1, $2::timestamptz, $3)",
                 {Param::text(name), Param::text(iso_utc(deleted_at)), Param::bytes(content)});
  }) == pg::Fault::none;
}

#undef LANXI_NOW
#undef LANXI_MILLIS
#undef LANXI_BARRING
#undef LANXI_LIVE

}  // namespace lanxi::server
