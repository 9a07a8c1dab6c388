/**
 * Closing a window as the window manager's close button does: an X11 client message
 * WM_PROTOCOLS / WM_DELETE_WINDOW to the window, sent over the X server's socket with
 * the session's cookie. Xvfb runs no window manager, and no Debian tool we install
 * sends that message, so the few requests needed are written here.
 */
import { execFileSync } from "node:child_process";
import { readFileSync } from "node:fs";
import { connect, type Socket } from "node:net";

const FAMILY_LOCAL = 256;
const COOKIE_NAME = "MIT-MAGIC-COOKIE-1";

/** The display's number from DISPLAY (":99" or ":99.0"). */
function displayNumber(): string {
  const match = /^:(\d+)(\.\d+)?$/.exec(process.env.DISPLAY ?? "");
  if (!match?.[1]) throw new Error(`DISPLAY ${process.env.DISPLAY ?? "(unset)"} is not a local display`);
  return match[1];
}

/** The MIT-MAGIC-COOKIE-1 of the display from the XAUTHORITY file; none when the server needs none. */
function cookieFor(display: string): Buffer | null {
  const file = process.env.XAUTHORITY;
  if (!file) return null;
  const bytes = readFileSync(file);
  let offset = 0;
  const field = () => {
    const length = bytes.readUInt16BE(offset);
    const value = bytes.subarray(offset + 2, offset + 2 + length);
    offset += 2 + length;
    return value;
  };
  while (offset < bytes.length) {
    const family = bytes.readUInt16BE(offset);
    offset += 2;
    field(); // the address
    const number = field().toString("latin1");
    const name = field().toString("latin1");
    const data = field();
    if (name === COOKIE_NAME && number === display && (family === FAMILY_LOCAL || family === 0)) return data;
  }
  return null;
}

const padded = (length: number) => (4 - (length % 4)) % 4;

/** A little-endian connection to the X server that reads replies in order. */
class XConnection {
  private received = Buffer.alloc(0);
  private waiting: (() => void) | null = null;

  private constructor(private readonly socket: Socket) {
    socket.on("data", (chunk: Buffer) => {
      this.received = Buffer.concat([this.received, chunk]);
      this.waiting?.();
    });
  }

  static async open(): Promise<XConnection> {
    const display = displayNumber();
    const socket = connect(`/tmp/.X11-unix/X${display}`);
    await new Promise<void>((done, fail) => socket.once("connect", done).once("error", fail));
    const connection = new XConnection(socket);
    const cookie = cookieFor(display);
    const name = cookie ? Buffer.from(COOKIE_NAME, "latin1") : Buffer.alloc(0);
    const data = cookie ?? Buffer.alloc(0);
    const setup = Buffer.alloc(12 + name.length + padded(name.length) + data.length + padded(data.length));
    setup.write("l", 0, "latin1"); // little-endian
    setup.writeUInt16LE(11, 2);
    setup.writeUInt16LE(0, 4);
    setup.writeUInt16LE(name.length, 6);
    setup.writeUInt16LE(data.length, 8);
    name.copy(setup, 12);
    data.copy(setup, 12 + name.length + padded(name.length));
    socket.write(setup);
    const head = await connection.read(8);
    const rest = await connection.read(head.readUInt16LE(6) * 4);
    if (head[0] !== 1) throw new Error(`the X server refused the connection: ${rest.subarray(0, head[1]).toString("latin1")}`);
    return connection;
  }

  private async read(length: number): Promise<Buffer> {
    while (this.received.length < length) await new Promise<void>((done) => (this.waiting = done));
    this.waiting = null;
    const bytes = this.received.subarray(0, length);
    this.received = this.received.subarray(length);
    return bytes;
  }

  /** The atom of a name (InternAtom, creating it when missing). */
  async atom(name: string): Promise<number> {
    const text = Buffer.from(name, "latin1");
    const request = Buffer.alloc(8 + text.length + padded(text.length));
    request.writeUInt8(16, 0); // InternAtom
    request.writeUInt16LE(request.length / 4, 2);
    request.writeUInt16LE(text.length, 4);
    text.copy(request, 8);
    this.socket.write(request);
    const reply = await this.read(32);
    if (reply[0] !== 1) throw new Error(`InternAtom ${name} failed with X error ${reply[1]}`);
    return reply.readUInt32LE(8);
  }

  /** Sends a 32-bit client message to the window's own client and waits until the server has handled it. */
  async clientMessage(window: number, type: number, data: readonly number[]): Promise<void> {
    const request = Buffer.alloc(44);
    request.writeUInt8(25, 0); // SendEvent, not propagated, event mask 0: to the window's creator
    request.writeUInt16LE(11, 2);
    request.writeUInt32LE(window, 4);
    request.writeUInt32LE(0, 8);
    request.writeUInt8(33, 12); // ClientMessage
    request.writeUInt8(32, 13); // format
    request.writeUInt32LE(window, 16);
    request.writeUInt32LE(type, 20);
    data.forEach((value, index) => request.writeUInt32LE(value, 24 + 4 * index));
    this.socket.write(request);
    // GetInputFocus has a reply; once it arrives, the SendEvent before it has been carried out.
    const roundTrip = Buffer.alloc(4);
    roundTrip.writeUInt8(43, 0);
    roundTrip.writeUInt16LE(1, 2);
    this.socket.write(roundTrip);
    const reply = await this.read(32);
    if (reply[0] !== 1) throw new Error(`SendEvent failed with X error ${reply[1]}`);
  }

  close(): void {
    this.socket.end();
  }
}

/** The ids of the mapped top-level windows with this title. */
export function windowsTitled(title: string): number[] {
  const tree = execFileSync("xwininfo", ["-root", "-children"], { encoding: "utf8" });
  return tree
    .split("\n")
    .filter((line) => line.includes(`"${title}"`))
    .map((line) => Number.parseInt(line.trim().split(/\s+/)[0] ?? "", 16))
    .filter((id) => Number.isFinite(id));
}

/**
 * Asks the window to close exactly as a window manager's close button does.
 *
 * @example
 *   await closeLikeWindowManager(windowsTitled("澄川札记")[0]!);
 */
export async function closeLikeWindowManager(window: number): Promise<void> {
  const connection = await XConnection.open();
  try {
    const protocols = await connection.atom("WM_PROTOCOLS");
    const deleteWindow = await connection.atom("WM_DELETE_WINDOW");
    await connection.clientMessage(window, protocols, [deleteWindow, 0, 0, 0, 0]);
  } finally {
    connection.close();
  }
}
