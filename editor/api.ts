// The editing server's API, relative to the page ("./api"). The token and the holder id
// travel only in headers, never in the address.

export interface FileLock {
  holder: string;
}

export interface EditorFile {
  name: string;
  records: number;
  updated_at: string;
  lock?: FileLock | null;
}

export interface OpenedFile {
  etag: string;
  content: Record<string, unknown>;
  lock: FileLock | null;
}

/** A refused request: the server's `error` text, or "请求失败（{status}）", with the status kept. */
export class ApiError extends Error {
  constructor(
    message: string,
    readonly status: number,
  ) {
    super(message);
    this.name = "ApiError";
  }
}

type Json = Record<string, unknown>;
type Send = (url: string, init: RequestInit) => Promise<Response>;

function isObject(value: unknown): value is Json {
  return typeof value === "object" && value !== null && !Array.isArray(value);
}

/** An answer's body as a JSON object; anything unreadable counts as an empty object. */
async function readAnswer(response: Response): Promise<Json> {
  try {
    const parsed: unknown = JSON.parse(await response.text());
    return isObject(parsed) ? parsed : {};
  } catch {
    return {};
  }
}

function lockOf(value: unknown): FileLock | null {
  return isObject(value) && typeof value.holder === "string" ? { holder: value.holder } : null;
}

function fileOf(value: unknown): EditorFile | null {
  if (!isObject(value) || typeof value.name !== "string") return null;
  return {
    name: value.name,
    records: typeof value.records === "number" ? value.records : 0,
    updated_at: typeof value.updated_at === "string" ? value.updated_at : "",
    lock: lockOf(value.lock),
  };
}

export class EditorApi {
  token = "";
  holder = "";

  constructor(
    private readonly base = "./api",
    private readonly send: Send = (url, init) => fetch(url, init),
  ) {}

  private headers(json: boolean): Record<string, string> {
    const headers: Record<string, string> = { "X-Edit-Token": this.token };
    // A browser sends only ASCII header values; the server decodes the escapes.
    if (this.holder) headers["X-Holder"] = encodeURIComponent(this.holder);
    if (json) headers["Content-Type"] = "application/json";
    return headers;
  }

  private filePath(name: string, lock = false): string {
    return `${this.base}/files/${encodeURIComponent(name)}${lock ? "/lock" : ""}`;
  }

  private async request(method: string, url: string, body?: Json): Promise<Json> {
    const init: RequestInit = { method, headers: this.headers(body !== undefined) };
    if (body !== undefined) init.body = JSON.stringify(body);
    const response = await this.send(url, init);
    const answer = await readAnswer(response);
    if (!response.ok) {
      const message = typeof answer.error === "string" && answer.error ? answer.error : `请求失败（${response.status}）`;
      throw new ApiError(message, response.status);
    }
    return answer;
  }

  /** GET ./api/files; a missing list is none. */
  async listFiles(): Promise<EditorFile[]> {
    const answer = await this.request("GET", `${this.base}/files`);
    const files = Array.isArray(answer.files) ? answer.files : [];
    return files.map(fileOf).filter((file): file is EditorFile => file !== null);
  }

  async readFile(name: string): Promise<OpenedFile> {
    const answer = await this.request("GET", this.filePath(name));
    return {
      etag: typeof answer.etag === "string" ? answer.etag : "",
      content: isObject(answer.content) ? answer.content : {},
      lock: lockOf(answer.lock),
    };
  }

  /** Creates a file (empty when no content is given) and answers the name the server chose. */
  async createFile(name: string, content?: Json): Promise<string> {
    const answer = await this.request("POST", `${this.base}/files`, content === undefined ? { name } : { name, content });
    return typeof answer.name === "string" ? answer.name : name;
  }

  /** Saves the whole document against the tag read last; answers the new tag. */
  async saveFile(name: string, content: Json, etag: string): Promise<string> {
    const answer = await this.request("PUT", this.filePath(name), { content, etag, holder: this.holder });
    return typeof answer.etag === "string" ? answer.etag : "";
  }

  async deleteFile(name: string): Promise<void> {
    await this.request("DELETE", this.filePath(name));
  }

  async takeLock(name: string): Promise<void> {
    await this.request("POST", this.filePath(name, true), { holder: this.holder });
  }

  async releaseLock(name: string): Promise<void> {
    await this.request("DELETE", this.filePath(name, true));
  }

  /** The release sent while the page goes away: a request that outlives the page, failures ignored. */
  releaseLockOnLeave(name: string): void {
    this.send(this.filePath(name, true), { method: "DELETE", headers: this.headers(false), keepalive: true }).catch(() => {});
  }
}
