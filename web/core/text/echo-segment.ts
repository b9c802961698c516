// A piece of script output: text with optional colours, each a style colour text
// ("#" and three or six hex digits, or "var(--ansi-0)" to "var(--ansi-15)").
export interface EchoSegment {
  text: string;
  fg: string | null;
  bg: string | null;
}
