// The holder id: who holds a file's lock, as "{name}#{four hex digits}".

export const guestName = "访客";

/**
 * Twelve hexadecimal digits from six random bytes of the cryptographic source,
 * or from the ordinary random numbers where there is none.
 */
export function randomHex12(source: Pick<Crypto, "getRandomValues"> | undefined = globalThis.crypto): string {
  const bytes = new Uint8Array(6);
  if (source) source.getRandomValues(bytes);
  else for (let i = 0; i < bytes.length; i++) bytes[i] = Math.floor(Math.random() * 256);
  return Array.from(bytes, (byte) => byte.toString(16).padStart(2, "0")).join("");
}

/**
 * The display name as used: trimmed, "访客" when empty.
 * @example displayNameOf("  ") === "访客"
 */
export function displayNameOf(name: string): string {
  return name.trim() || guestName;
}

/**
 * The stored holder id while it still begins with the name and "#", else a new one.
 * @example fitHolder("小林#3fa2", "小林", hex) === "小林#3fa2"
 * @example fitHolder("小林#3fa2", "阿青", () => "9b01c2d3e4f5") === "阿青#9b01"
 */
export function fitHolder(stored: string | null, name: string, random: () => string = randomHex12): string {
  if (stored?.startsWith(`${name}#`)) return stored;
  return `${name}#${random().slice(0, 4)}`;
}

/**
 * The part of a holder id that people read: the name before "#", or "他人".
 * @example holderName("小林#3fa2") === "小林"; holderName("#3fa2") === "他人"
 */
export function holderName(holder: string): string {
  const hash = holder.indexOf("#");
  return (hash < 0 ? holder : holder.slice(0, hash)) || "他人";
}
