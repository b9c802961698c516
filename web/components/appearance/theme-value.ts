// The theme's style variables as the page computes them now, for the head of an HTML log.

export function themeValue(doc: Document): (name: string) => string {
  return (name) => doc.defaultView?.getComputedStyle(doc.documentElement).getPropertyValue(name) ?? '';
}
