import { highlight } from "../search";

/** Text with the query's matches marked; always rendered as text, never as markup. */
export function Highlighted({ text, query }: { text: string; query: string }) {
  return <>{highlight(text, query).map((segment, i) => (segment.marked ? <mark key={i}>{segment.text}</mark> : segment.text))}</>;
}
