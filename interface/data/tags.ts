import { getTagRepository } from "./getRepository";
import { newTagId } from "./ids";
import type { Tag } from "./record";
import { nowIso } from "./time";

/**
 * All stored tags.
 *
 * @example
 *   (await listTags()).map((tag) => tag.name);
 */
export async function listTags(): Promise<Tag[]> {
  return getTagRepository().allTags();
}

/**
 * Inserts each tag, or replaces the tag with the same id.
 *
 * @example
 *   await saveTags([{ id: "tag.1", name: "白鹭", color: null, created_at: nowIso() }]);
 */
export async function saveTags(tags: readonly Tag[]): Promise<void> {
  await getTagRepository().putTags(tags);
}

/**
 * Finds the tags of these names, creating the missing ones in one write, and
 * answers the map from each trimmed, non-empty name to its tag id.
 *
 * @example
 *   await ensureTagsByName(["白鹭", " 白鹭 ", ""]); // Map { "白鹭" => "tag.…" }, one tag created
 */
export async function ensureTagsByName(names: readonly string[]): Promise<Map<string, string>> {
  const known = new Map<string, string>();
  for (const tag of await listTags()) known.set(tag.name, tag.id);
  const now = nowIso();
  const created: Tag[] = [];
  const seen = new Map<string, string>();
  for (const raw of names) {
    const name = raw.trim();
    if (name === "") continue;
    let id = known.get(name);
    if (id === undefined) {
      id = newTagId();
      known.set(name, id);
      created.push({ id, name, color: null, created_at: now });
    }
    seen.set(name, id);
  }
  if (created.length > 0) await saveTags(created);
  return seen;
}

/**
 * The map from tag id to tag name.
 *
 * @example
 *   (await tagNameMap()).get("tag.1"); // "白鹭"
 */
export async function tagNameMap(): Promise<Map<string, string>> {
  return new Map((await listTags()).map((tag) => [tag.id, tag.name]));
}
